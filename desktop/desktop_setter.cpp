#include "desktop/desktop_setter.h"

#include "desktop/desktop_environment.h"

namespace ombrel::desktop {

Status set_desktop_picture(SetterTable methods, const std::string& path) {
    // Names what was detected, so a user on an unsupported desktop can tell why.
    const std::string none_applies = no_supported_desktop_text(read_desktop_environment());
    return first_applicable<Status>(methods, none_applies,
                                    [&](const SetterMethod& method) { return method.set_picture(path); });
}

}  // namespace ombrel::desktop
