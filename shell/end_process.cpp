#include "shell/end_process.h"

#include <unistd.h>

#include <cstdio>

#include "platform/this_process.h"

namespace ombrel::shell {

void end_process(int code) {
    std::fflush(stdout);
    platform::end_child_processes();  // a setter still running must not outlive the program
    ::_exit(code);
}

}  // namespace ombrel::shell
