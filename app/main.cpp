#include "app/startup.h"

int main(int argc, char** argv) { return ombrel::run_startup(argc, argv); }
