#include "desktop/session_bus.h"

#include "platform/error_text.h"

namespace ombrel::desktop {

Result<SessionBus> SessionBus::connect() {
    sd_bus* bus = nullptr;
    const int r = sd_bus_open_user(&bus);
    if (r < 0) return make_error("cannot connect to the session bus: " + platform::error_text(-r));
    sd_bus_set_method_call_timeout(bus, kBusCallTimeoutMicroseconds);
    return SessionBus(bus);
}

SessionBus::~SessionBus() {
    if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
}

std::string bus_error_text(const sd_bus_error& error, int code) {
    if (error.message != nullptr && *error.message != '\0') return error.message;
    if (error.name != nullptr && *error.name != '\0') return error.name;
    return platform::error_text(-code);
}

}  // namespace ombrel::desktop
