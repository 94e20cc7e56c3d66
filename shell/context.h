#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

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

// A window the shell creates before the set-up step.
struct WindowConfig {
    std::string label;
    std::string url;  // page of the application's own content
    double width = 800;
    double height = 600;
    bool visible = true;
    bool transparent = false;
    bool decorations = true;
    bool skip_taskbar = false;
};

// A page file of the application's own content.
struct PageAsset {
    std::string path;
    std::span<const std::uint8_t> bytes;
};

// Everything the shell needs to start, built from the application manifest.
struct Context {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    std::vector<PageAsset> pages;
    Icon default_window_icon;
};

}  // namespace ombrel::shell
