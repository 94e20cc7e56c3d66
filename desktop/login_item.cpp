#include "desktop/login_item.h"

#include <utility>

namespace ombrel::desktop {

namespace {
constexpr const char* kNoLoginItem = "no way to start programs at login found";
}  // namespace

LaunchAtLogin::LaunchAtLogin(LoginItemTable methods, LoginEntry entry) : methods_(methods), entry_(std::move(entry)) {}

Result<bool> LaunchAtLogin::is_enabled() const {
    return first_applicable<Result<bool>>(methods_, kNoLoginItem,
                                          [&](const LoginItemMethod& method) { return method.is_enabled(entry_); });
}

Status LaunchAtLogin::enable() const {
    return first_applicable<Status>(methods_, kNoLoginItem,
                                    [&](const LoginItemMethod& method) { return method.enable(entry_); });
}

Status LaunchAtLogin::disable() const {
    return first_applicable<Status>(methods_, kNoLoginItem,
                                    [&](const LoginItemMethod& method) { return method.disable(entry_); });
}

}  // namespace ombrel::desktop
