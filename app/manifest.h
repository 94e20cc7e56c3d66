#pragma once

#include <span>
#include <string_view>

#include "app/product_identity.h"
#include "shell/context.h"

namespace ombrel::manifest {

// Product identity: PRODUCT_NAME, VERSION and IDENTIFIER come from the build (app/product_identity.h).
inline constexpr std::string_view PACKAGE_NAME = "ombrel-wallpaper-client";
inline constexpr std::string_view PACKAGE_DESCRIPTION = "Ombrel Wallpaper Client";

// Packaging.
inline constexpr std::string_view MINIMUM_MACOS_VERSION = "10.13";

// Icon files for packaging, in the order the packager takes them.
inline constexpr std::string_view ICON_FILES[] = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico",
};

// The label of the one window; the window itself is described by main_window().
inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";

// One operation the page of a window may call, with the window it is granted to.
struct Permission {
    std::string_view id;
    std::string_view window;
};

// What the page of "main" may call. No page is shipped, so none of these is ever used;
// they are kept as data so the packaged application grants exactly this set.
std::span<const Permission> permissions();

// URL schemes the URL opener accepts.
inline constexpr std::string_view URL_OPENER_SCHEMES[] = {"http", "https", "mailto", "tel"};

// The hidden, frameless, 0x0 window "main".
shell::WindowConfig main_window();

}  // namespace ombrel::manifest

namespace ombrel {

// Everything the shell needs to start: identity, the window list, the (empty)
// page table and the default window icon.
shell::Context build_app_context();

}  // namespace ombrel
