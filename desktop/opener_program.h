#pragma once

#include "desktop/url_opener.h"

namespace ombrel::desktop {

// A program found on PATH that opens the URL given after its options. Without
// the program on PATH the method answers `unavailable`.
struct UrlOpenerProgram {
    const char* program;
    const char* options[1];  // unused entries are null
};

// `xdg-open URL`: the desktop's own choice of browser.
inline constexpr UrlOpenerProgram kXdgOpen{"xdg-open", {}};
// `gio open URL`: GLib's tool, present where xdg-utils is not.
inline constexpr UrlOpenerProgram kGioOpen{"gio", {"open"}};

// The method-table entry for one of the programs above.
UrlOpenerMethod program_opener(const UrlOpenerProgram& program);

}  // namespace ombrel::desktop
