#include <signal.h>

#include "base/format.h"
#include "platform/child_process.h"

namespace ombrel::platform {

namespace {

const char* signal_name(int signal) {
    switch (signal) {
        case SIGHUP: return "SIGHUP";
        case SIGINT: return "SIGINT";
        case SIGQUIT: return "SIGQUIT";
        case SIGILL: return "SIGILL";
        case SIGTRAP: return "SIGTRAP";
        case SIGABRT: return "SIGABRT";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGKILL: return "SIGKILL";
        case SIGUSR1: return "SIGUSR1";
        case SIGSEGV: return "SIGSEGV";
        case SIGUSR2: return "SIGUSR2";
        case SIGPIPE: return "SIGPIPE";
        case SIGALRM: return "SIGALRM";
        case SIGTERM: return "SIGTERM";
        case SIGCHLD: return "SIGCHLD";
        case SIGCONT: return "SIGCONT";
        case SIGSTOP: return "SIGSTOP";
        case SIGTSTP: return "SIGTSTP";
        case SIGTTIN: return "SIGTTIN";
        case SIGTTOU: return "SIGTTOU";
        case SIGURG: return "SIGURG";
        case SIGXCPU: return "SIGXCPU";
        case SIGXFSZ: return "SIGXFSZ";
        case SIGVTALRM: return "SIGVTALRM";
        case SIGPROF: return "SIGPROF";
        case SIGWINCH: return "SIGWINCH";
        case SIGIO: return "SIGIO";
        case SIGSYS: return "SIGSYS";
        default: return nullptr;
    }
}

}  // namespace

std::string describe_outcome(const ProcessOutcome& outcome) {
    switch (outcome.end) {
        case ProcessOutcome::End::exited: return format_message("exit status: {}", outcome.code);
        case ProcessOutcome::End::signaled: {
            std::string text = format_message("signal: {}", outcome.code);
            if (const char* name = signal_name(outcome.code)) text += format_message(" ({})", name);
            if (outcome.core_dumped) text += " (core dumped)";
            return text;
        }
        case ProcessOutcome::End::timed_out: return "timed out";
    }
    return {};
}

}  // namespace ombrel::platform
