#pragma once

#include <systemd/sd-bus.h>

#include <string>

namespace ombrel::platform::dbus {

// The text of a failed sd-bus call: the error's message, else its name, else the
// system's text for `result` (a negative errno value, as sd-bus returns them).
std::string bus_error_text(int result, const sd_bus_error* error = nullptr);

}  // namespace ombrel::platform::dbus
