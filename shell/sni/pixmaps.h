#pragma once

#include <cstdint>
#include <vector>

#include "shell/icon.h"

namespace ombrel::shell::sni {

// One picture as StatusNotifierItem hosts take it: ARGB32 in network byte order,
// that is alpha, red, green, blue per pixel, straight alpha, rows top first.
struct Pixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> argb;
};

// One pixmap per drawing of the icon, smallest first, each size once: the icon's
// `sizes` and its main picture. Drawings whose byte count does not match their
// size are left out.
std::vector<Pixmap> pixmaps_from_icon(const Icon& icon);

}  // namespace ombrel::shell::sni
