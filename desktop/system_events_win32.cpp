// clang-format off
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>
// clang-format on

#include <utility>

#include "base/log.h"
#include "desktop/system_events.h"
#include "platform/windows_text.h"

namespace ombrel::desktop {

namespace {

// Called by the system on a thread of its own for each change of an interface.
void CALLBACK on_interface_change(PVOID context, PMIB_IPINTERFACE_ROW /*row*/, MIB_NOTIFICATION_TYPE type) {
    // The first call only says the watch is in place.
    if (type == MibInitialNotification) return;
    (*static_cast<SystemEventHandlers*>(context)).network_up();
}

}  // namespace

void watch_system_events(SystemEventHandlers handlers, const std::string& /*service_url*/) {
    // Lives until the process ends, as the registration does.
    auto* kept = new SystemEventHandlers(std::move(handlers));
    HANDLE registration = nullptr;
    const DWORD result = ::NotifyIpInterfaceChange(AF_UNSPEC, on_interface_change, kept, FALSE, &registration);
    if (result != NO_ERROR) {
        LOG_INFO("Not watching for the network coming back: {}", platform::windows_error_text(result));
        delete kept;
    } else if (registration == nullptr) {
        // Accepted without a handle to cancel it by: a system that only pretends to watch (wine's
        // stub) and never calls back. The offline retries stand in for it.
        LOG_INFO("Not watching for the network coming back: {}",
                 "the system took the watch but gave no handle for it (it will not report changes)");
    }
}

}  // namespace ombrel::desktop
