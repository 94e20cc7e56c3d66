// Darwin's <sys/wait.h>.
#pragma once

#include <Availability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>

typedef enum OMBREL_MACOS(10.0) {
    P_ALL OMBREL_MACOS(10.0),
    P_PID OMBREL_MACOS(10.0),
    P_PGID OMBREL_MACOS(10.0)
} idtype_t OMBREL_MACOS(10.0);

#define WNOHANG 0x00000001
#define WUNTRACED 0x00000002
#define WEXITED 0x00000004
#define WSTOPPED 0x00000008
#define WCONTINUED 0x00000010
#define WNOWAIT 0x00000020

#define _W_INT(i) (i)
#define _WSTATUS(x) (_W_INT(x) & 0177)
#define _WSTOPPED 0177
#define WEXITSTATUS(x) ((_W_INT(x) >> 8) & 0x000000ff)
#define WSTOPSIG(x) (_W_INT(x) >> 8)
#define WIFCONTINUED(x) (_WSTATUS(x) == _WSTOPPED && WSTOPSIG(x) == 0x13)
#define WIFSTOPPED(x) (_WSTATUS(x) == _WSTOPPED && WSTOPSIG(x) != 0x13)
#define WIFEXITED(x) (_WSTATUS(x) == 0)
#define WIFSIGNALED(x) (_WSTATUS(x) != _WSTOPPED && _WSTATUS(x) != 0)
#define WTERMSIG(x) (_WSTATUS(x))
#define WCOREFLAG 0200
#define WCOREDUMP(x) (_W_INT(x) & WCOREFLAG)

__BEGIN_DECLS
pid_t wait(int*) OMBREL_MACOS(10.0);
pid_t waitpid(pid_t, int*, int) OMBREL_MACOS(10.0);
int waitid(idtype_t, id_t, siginfo_t*, int) OMBREL_MACOS(10.0);
pid_t wait3(int*, int, struct rusage*) OMBREL_MACOS(10.0);
pid_t wait4(pid_t, int*, int, struct rusage*) OMBREL_MACOS(10.0);
__END_DECLS
