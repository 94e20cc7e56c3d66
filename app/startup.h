#pragma once

namespace ombrel {

// The start-up sequence of the entry point. Hands the main thread to the shell's
// event loop and does not return, except when the application cannot be built
// (exit status 0) or the edition's command-line and single-instance step ends
// start-up early (its status). The arguments go to that step only.
int run_startup(int argc, char** argv);

}  // namespace ombrel
