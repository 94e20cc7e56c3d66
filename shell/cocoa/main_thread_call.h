#pragma once

// Objective-C++ only: running a piece of work on AppKit's main thread.

#include <functional>

namespace ombrel::shell::cocoa {

// Runs `work` on the main thread and returns once it has run: at once when called there, else
// through the main thread's run loop (in its common modes, so also while a menu is open). The
// calling thread waits; the main thread must not be waiting for it meanwhile.
void run_on_main_thread(const std::function<void()>& work);

}  // namespace ombrel::shell::cocoa
