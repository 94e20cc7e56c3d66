// Darwin's <libproc.h>, what the tests use of it.
#pragma once

#include <Availability.h>
#include <stdint.h>
#include <sys/proc_info.h>

__BEGIN_DECLS
int proc_pidinfo(int pid, int flavor, uint64_t arg, void* buffer, int buffersize) OMBREL_MACOS(10.5);
__END_DECLS
