#pragma once

#include <string_view>

namespace ombrel {

// The wallpaper service's base URL (an origin without a path), fixed when the
// executable is built. It is also the address of the service's website.
std::string_view service_base_url();

}  // namespace ombrel
