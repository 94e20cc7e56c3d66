#pragma once

#include <string_view>

#include "app/product_identity.h"
#include "shell/icon.h"

namespace ombrel::manifest {

// Product identity: PRODUCT_NAME, VERSION and IDENTIFIER come from the build (app/product_identity.h).
inline constexpr std::string_view PACKAGE_NAME = "ombrel-wallpaper-client";

// The picture of the tray icon: 32x32 pixels, rows top first, red, green, blue,
// straight alpha (4096 bytes), with the same picture drawn at every tray size in
// `sizes`. Made by the build from icons/ (cmake/app_icon.cmake).
shell::Icon tray_icon();

}  // namespace ombrel::manifest
