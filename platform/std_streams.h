#pragma once

namespace ombrel::platform {

// Connects standard input, output and error to the null device when the process
// was started with any of them closed, so no later file takes their numbers.
void reopen_closed_std_streams();

// A reader that has gone away must not kill the process: writes fail with EPIPE instead.
void ignore_sigpipe();

}  // namespace ombrel::platform
