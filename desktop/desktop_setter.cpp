#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

Status set_desktop_picture(SetterTable methods, const std::string& path) {
    return first_applicable<Status>(methods, "no supported desktop found",
                                    [&](const SetterMethod& method) { return method.set_picture(path); });
}

}  // namespace ombrel::desktop
