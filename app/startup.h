#pragma once

namespace ombrel {

// The start-up sequence of the entry point. Hands the main thread to the shell's
// event loop and does not return, except when the application cannot be built:
// then it returns the exit status (0).
int run_startup();

}  // namespace ombrel
