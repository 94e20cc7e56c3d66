#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace ombrel::shell::sni {

// A well-known bus name made from a reverse-DNS identifier: characters a bus name
// cannot hold become '_', and an element that would start with a digit gets a
// leading '_'. Empty elements are dropped; a single element gets an "app." prefix.
std::string bus_name_from_identifier(std::string_view identifier);

// The name a StatusNotifierItem owns: org.kde.StatusNotifierItem-<pid>-<n>.
std::string item_bus_name(pid_t pid, int serial);

}  // namespace ombrel::shell::sni
