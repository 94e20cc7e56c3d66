// What the tests read of a process on macOS, which has no /proc: libproc, which answers for the
// user's own processes without privileges.
#include <libproc.h>
#include <signal.h>
#include <sys/proc.h>
#include <sys/proc_info.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/test_env.h"

namespace ombrel::testing {

bool process_gone(int pid) {
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    proc_bsdinfo info{};
    const int size = static_cast<int>(sizeof info);
    if (::proc_pidinfo(pid, PROC_PIDTBSDINFO, 0, &info, size) != size) return false;
    return info.pbi_status == SZOMB;
}

int thread_count(int pid) {
    proc_taskinfo info{};
    const int size = static_cast<int>(sizeof info);
    if (::proc_pidinfo(pid == 0 ? ::getpid() : pid, PROC_PIDTASKINFO, 0, &info, size) != size) return -1;
    return info.pti_threadnum;
}

}  // namespace ombrel::testing
