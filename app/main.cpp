#include "app/startup.h"

int main() { return ombrel::run_startup(); }
