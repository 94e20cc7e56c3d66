#include <windows.h>

#include "shell/end_process.h"
#include "shell/quit_signals.h"

namespace ombrel::shell {

namespace {

// Ctrl+C, Ctrl+Break and the console window closing: the Windows forms of
// SIGINT and SIGTERM. The handler runs on a thread of its own.
BOOL WINAPI end_on_console_event(DWORD) { end_process(0); }

}  // namespace

void install_quit_signals() { ::SetConsoleCtrlHandler(end_on_console_event, TRUE); }

}  // namespace ombrel::shell
