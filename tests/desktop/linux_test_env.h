#pragma once

#include <optional>
#include <string>

#include "tests/support/test_env.h"

namespace ombrel::testing {

// The variables the Linux picture methods read, set for one test and restored
// afterwards; nullopt leaves a variable unset.
struct SessionVariables {
    std::optional<std::string> current_desktop;
    std::optional<std::string> sway_socket;
    std::optional<std::string> wayland_display;
    std::optional<std::string> display;
};

class ScopedSession {
public:
    explicit ScopedSession(const SessionVariables& session)
        : desktop_("XDG_CURRENT_DESKTOP", session.current_desktop),
          sway_("SWAYSOCK", session.sway_socket),
          wayland_("WAYLAND_DISPLAY", session.wayland_display),
          display_("DISPLAY", session.display) {}

private:
    ScopedEnv desktop_;
    ScopedEnv sway_;
    ScopedEnv wayland_;
    ScopedEnv display_;
};

}  // namespace ombrel::testing
