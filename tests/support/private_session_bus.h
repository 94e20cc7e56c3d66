#pragma once

#include <memory>
#include <string>

#include "tests/support/background_process.h"
#include "tests/support/test_env.h"

namespace ombrel::testing {

// The configuration of a dbus-daemon listening at `address` with a session bus's
// rules but no service activation: nothing installed on the machine (a
// notification server, say) is started on demand by what a test sends.
std::string private_bus_config(const std::string& address);

// A dbus-daemon of the test's own, with a session bus's rules but no service
// activation (nothing on the machine is started on demand), set as
// DBUS_SESSION_BUS_ADDRESS while the object lives.
class PrivateSessionBus {
public:
    PrivateSessionBus();

    const std::string& address() const { return address_; }

private:
    TempDir dir_;
    std::unique_ptr<BackgroundProcess> daemon_;
    std::string address_;
    std::unique_ptr<ScopedEnv> env_;
};

}  // namespace ombrel::testing
