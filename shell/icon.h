#pragma once

#include <cstddef>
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

// The drawing among `icon.sizes` at twice the picture's width and height, whole (four bytes a
// pixel), for screens with two pixels to the point; nullptr when there is none.
inline const IconImage* double_density_drawing(const Icon& icon) {
    for (const IconImage& drawing : icon.sizes) {
        if (drawing.width != 2 * icon.width || drawing.height != 2 * icon.height) continue;
        const auto bytes = static_cast<std::size_t>(drawing.width) * static_cast<std::size_t>(drawing.height) * 4;
        if (drawing.rgba.size() == bytes) return &drawing;
    }
    return nullptr;
}

}  // namespace ombrel::shell
