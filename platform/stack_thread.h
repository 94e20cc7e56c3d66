#pragma once

#include <cstddef>
#include <functional>

#include "base/result.h"

namespace ombrel::platform {

// Runs `task` on a new thread whose stack is `stack_bytes` long and waits for it
// to end. The error is the system's description of why the thread could not be
// created; the task has not run then.
Status run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> task);

}  // namespace ombrel::platform
