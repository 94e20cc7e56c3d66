// Darwin's <sys/file.h>: flock and its operations.
#pragma once

#include <fcntl.h>
#include <unistd.h>
