#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "desktop/method.h"

namespace ombrel::desktop {

// What starts at login: the entry's name, the program with its arguments, and
// the application's reverse-DNS identifier (names the XDG autostart file).
struct LoginEntry {
    std::string name;
    std::string program_path;  // used as given; enable() checks it
    std::vector<std::string> extra_arguments;
    std::string id;
};

// One way of starting the program at login. Its record on disk is the whole
// setting: nothing else remembers whether it is on.
struct LoginItemMethod {
    Probe probe;
    Result<bool> (*is_enabled)(const LoginEntry& entry);
    Status (*enable)(const LoginEntry& entry);
    Status (*disable)(const LoginEntry& entry);
};

using LoginItemTable = std::span<const LoginItemMethod>;

// Launch at login for one entry, through the first method of the table that applies here.
class LaunchAtLogin {
public:
    LaunchAtLogin(LoginItemTable methods, LoginEntry entry);

    Result<bool> is_enabled() const;
    Status enable() const;
    Status disable() const;

private:
    LoginItemTable methods_;
    LoginEntry entry_;
};

}  // namespace ombrel::desktop
