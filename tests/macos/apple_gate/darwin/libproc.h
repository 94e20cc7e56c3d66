// Darwin's <libproc.h>, what the tests use of it (see darwin_names.h).
#pragma once

#include <stdint.h>
#include <sys/proc_info.h>

int proc_pidinfo(int pid, int flavor, uint64_t arg, void* buffer, int buffersize)
    __attribute__((availability(macos, introduced = 10.5)));
