#include "platform/dbus/bus_error_text.h"

#include "platform/error_text.h"

namespace ombrel::platform::dbus {

std::string bus_error_text(int result, const sd_bus_error* error) {
    if (error != nullptr && error->message != nullptr && *error->message != '\0') return error->message;
    if (error != nullptr && error->name != nullptr && *error->name != '\0') return error->name;
    return error_text(-result);
}

}  // namespace ombrel::platform::dbus
