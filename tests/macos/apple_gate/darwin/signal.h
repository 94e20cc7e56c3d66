// Darwin's <signal.h> and <sys/signal.h>: Darwin's signal numbers (SIGUSR1 is 30, SIGCHLD 20), a sigset_t of 32
// bits, struct sigaction with its handler in a union. There is no sigtimedwait, sigwaitinfo, signalfd or
// real-time signal (SIGRTMIN).
#pragma once

#include <Availability.h>
#include <sys/types.h>

#define SIGHUP 1
#define SIGINT 2
#define SIGQUIT 3
#define SIGILL 4
#define SIGTRAP 5
#define SIGABRT 6
#define SIGIOT SIGABRT
#define SIGEMT 7
#define SIGFPE 8
#define SIGKILL 9
#define SIGBUS 10
#define SIGSEGV 11
#define SIGSYS 12
#define SIGPIPE 13
#define SIGALRM 14
#define SIGTERM 15
#define SIGURG 16
#define SIGSTOP 17
#define SIGTSTP 18
#define SIGCONT 19
#define SIGCHLD 20
#define SIGTTIN 21
#define SIGTTOU 22
#define SIGIO 23
#define SIGXCPU 24
#define SIGXFSZ 25
#define SIGVTALRM 26
#define SIGPROF 27
#define SIGWINCH 28
#define SIGINFO 29
#define SIGUSR1 30
#define SIGUSR2 31
#define NSIG 32

#define SIG_DFL ((void (*)(int))0)
#define SIG_IGN ((void (*)(int))1)
#define SIG_HOLD ((void (*)(int))5)
#define SIG_ERR ((void (*)(int)) - 1)

typedef __darwin_sigset_t sigset_t OMBREL_MACOS(10.0);
typedef int sig_atomic_t OMBREL_MACOS(10.0);

union OMBREL_MACOS(10.0) sigval {
    int sival_int;
    void* sival_ptr;
};

typedef struct OMBREL_MACOS(10.0) __siginfo {
    int si_signo;
    int si_errno;
    int si_code;
    pid_t si_pid;
    uid_t si_uid;
    int si_status;
    void* si_addr;
    union sigval si_value;
    long si_band;
    unsigned long __pad[7];
} siginfo_t OMBREL_MACOS(10.0);

union __sigaction_u {
    void (*__sa_handler)(int);
    void (*__sa_sigaction)(int, struct __siginfo*, void*);
};
struct OMBREL_MACOS(10.0) sigaction {
    union __sigaction_u __sigaction_u;
    sigset_t sa_mask;
    int sa_flags;
};
#define sa_handler __sigaction_u.__sa_handler
#define sa_sigaction __sigaction_u.__sa_sigaction

#define SA_ONSTACK 0x0001
#define SA_RESTART 0x0002
#define SA_RESETHAND 0x0004
#define SA_NOCLDSTOP 0x0008
#define SA_NODEFER 0x0010
#define SA_NOCLDWAIT 0x0020
#define SA_SIGINFO 0x0040
#define SIG_BLOCK 1
#define SIG_UNBLOCK 2
#define SIG_SETMASK 3
#define CLD_EXITED 1
#define CLD_KILLED 2
#define CLD_DUMPED 3

typedef struct OMBREL_MACOS(10.0) __darwin_sigaltstack {
    void* ss_sp;
    __darwin_size_t ss_size;
    int ss_flags;
} stack_t OMBREL_MACOS(10.0);
#define SS_ONSTACK 0x0001
#define SS_DISABLE 0x0004
#define MINSIGSTKSZ 32768
#define SIGSTKSZ 131072

__BEGIN_DECLS
void (*signal(int, void (*)(int)))(int) OMBREL_MACOS(10.0);
int raise(int) OMBREL_MACOS(10.0);
int kill(pid_t, int) OMBREL_MACOS(10.0);
int killpg(pid_t, int) OMBREL_MACOS(10.0);
int pthread_kill(pthread_t, int) OMBREL_MACOS(10.0);
int pthread_sigmask(int, const sigset_t*, sigset_t*) OMBREL_MACOS(10.0);
int sigaction(int, const struct sigaction* __restrict, struct sigaction* __restrict) OMBREL_MACOS(10.0);
int sigaddset(sigset_t*, int) OMBREL_MACOS(10.0);
int sigaltstack(const stack_t* __restrict, stack_t* __restrict) OMBREL_MACOS(10.0);
int sigdelset(sigset_t*, int) OMBREL_MACOS(10.0);
int sigemptyset(sigset_t*) OMBREL_MACOS(10.0);
int sigfillset(sigset_t*) OMBREL_MACOS(10.0);
int sigismember(const sigset_t*, int) OMBREL_MACOS(10.0);
int sigpending(sigset_t*) OMBREL_MACOS(10.0);
int sigprocmask(int, const sigset_t* __restrict, sigset_t* __restrict) OMBREL_MACOS(10.0);
int sigsuspend(const sigset_t*) OMBREL_MACOS(10.0);
int sigwait(const sigset_t* __restrict, int* __restrict) OMBREL_MACOS(10.0);
void psignal(int, const char*) OMBREL_MACOS(10.0);
int siginterrupt(int, int) OMBREL_MACOS(10.0);
__END_DECLS

// Darwin defines the set operations as macros as well, after their declarations: `::sigemptyset(&set)` does
// not compile on a Mac.
static inline __attribute__((__always_inline__)) OMBREL_MACOS(10.0) int __sigbits(int __signo) {
    return __signo > 32 ? 0 : (1 << (__signo - 1));
}
#define sigaddset(set, signo) (*(set) |= __sigbits(signo), 0)
#define sigdelset(set, signo) (*(set) &= ~__sigbits(signo), 0)
#define sigismember(set, signo) ((*(set)&__sigbits(signo)) != 0)
#define sigemptyset(set) (*(set) = 0, 0)
#define sigfillset(set) (*(set) = ~(sigset_t)0, 0)
