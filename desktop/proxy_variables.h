#pragma once

namespace ombrel::desktop {

// Whether the environment names a proxy the way libcurl reads it (http_proxy,
// https_proxy or HTTPS_PROXY, all_proxy or ALL_PROXY, set and not empty): then
// libcurl's own choice stands over the system's settings.
bool environment_names_a_proxy();

}  // namespace ombrel::desktop
