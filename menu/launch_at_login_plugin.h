#pragma once

#include <memory>

#include "desktop/login_item.h"
#include "shell/shell.h"

namespace ombrel {

// The shell plug-in of launch at login: on initialise it resolves the running
// executable's path and registers a desktop::LaunchAtLogin named after the product,
// with the application's identifier as its id, working through `methods`, as
// managed state. A path that cannot be resolved fails the plug-in.
std::unique_ptr<shell::Plugin> launch_at_login_plugin(desktop::LoginItemTable methods);

}  // namespace ombrel
