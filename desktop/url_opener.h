#pragma once

#include <span>
#include <string>

#include "base/result.h"
#include "desktop/method.h"

namespace ombrel::desktop {

// One way of opening a URL in the user's browser; waits until it has been handed on.
struct UrlOpenerMethod {
    const char* name;
    bool automatic;
    Probe probe;
    Status (*open)(const std::string& url);
};

using UrlOpenerTable = std::span<const UrlOpenerMethod>;

// Opens the URL with the first method of the table that applies here.
Status open_url(UrlOpenerTable methods, const std::string& url);

}  // namespace ombrel::desktop
