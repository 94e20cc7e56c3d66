#include "shell/end_process.h"

#include <unistd.h>

#include <cstdio>

namespace ombrel::shell {

void end_process(int code) {
    std::fflush(stdout);
    ::_exit(code);
}

}  // namespace ombrel::shell
