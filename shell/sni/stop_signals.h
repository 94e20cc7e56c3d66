#pragma once

namespace ombrel::shell::sni {

// Routes SIGINT and SIGTERM into a self-pipe so the loop can poll for them;
// returns the read end, or -1 (the signals then keep their default action).
int install_stop_signals();

}  // namespace ombrel::shell::sni
