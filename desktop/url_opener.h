#pragma once

#include <functional>
#include <span>
#include <string>

#include "base/result.h"
#include "desktop/method.h"

namespace ombrel::desktop {

// Told of a failure that comes after the opener has answered: a launcher still
// running when the opener stopped waiting for it, which then failed. Called
// from another thread.
using LateFailure = std::function<void(const AppError& error)>;

// One way of opening a URL in the user's browser; answers once the URL has been
// handed on, or after a few seconds at most.
struct UrlOpenerMethod {
    Probe probe;
    std::function<Status(const std::string& url, const LateFailure& late_failure)> open;
};

using UrlOpenerTable = std::span<const UrlOpenerMethod>;

// Opens the URL with the first method of the table that applies here.
Status open_url(UrlOpenerTable methods, const std::string& url, const LateFailure& late_failure);

}  // namespace ombrel::desktop
