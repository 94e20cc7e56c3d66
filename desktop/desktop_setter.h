#pragma once

#include <functional>
#include <span>
#include <string>

#include "base/result.h"
#include "desktop/method.h"

namespace ombrel::desktop {

// One way of making a picture file the picture of every desktop. The action logs
// its own success line.
struct SetterMethod {
    Probe probe;
    std::function<Status(const std::string& path)> set_picture;
};

using SetterTable = std::span<const SetterMethod>;

// Sets the picture with the first method of the table that applies here.
Status set_desktop_picture(SetterTable methods, const std::string& path);

}  // namespace ombrel::desktop
