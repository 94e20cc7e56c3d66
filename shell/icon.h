#pragma once

#include <cstdint>
#include <span>

namespace ombrel::shell {

// One drawing of a picture: rows top first, 4 bytes a pixel (red, green, blue, straight alpha).
struct IconImage {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;
};

// Raw picture: rows top first, 4 bytes a pixel (red, green, blue, straight alpha).
struct Icon {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;
    // The same picture drawn at several sizes, smallest first, for shells that let
    // the desktop pick a size; empty when there is only the picture above.
    std::span<const IconImage> sizes = {};
};

}  // namespace ombrel::shell
