/*
 * Checks that open_session_bus reports an unreachable bus as an error within a bounded time, and
 * that a working one completes its handshake. The endpoint is chosen through
 * DBUS_SESSION_BUS_ADDRESS, so the scoped variable has to be in place before the call.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/dbus/connection.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/silent_socket.h"
#include "tests/support/test_env.h"

namespace ombrel::platform::dbus {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(BusOpen, ABusThatAcceptsButNeverAnswersIsGivenUpAfterTheTimeout) {
    testing::TempDir dir;
    testing::SilentSocket stalled(dir.path() / "bus");
    const testing::ScopedEnv stalled_bus("DBUS_SESSION_BUS_ADDRESS", stalled.address());
    const auto started = Clock::now();
    const auto bus = open_session_bus(milliseconds(300));
    const auto took = Clock::now() - started;
    ASSERT_FALSE(bus);
    EXPECT_EQ(bus.error(), "Connection timed out");
    // The lower bound shows that the wait was really spent; the upper one leaves slack for a slow
    // machine.
    EXPECT_GE(took, milliseconds(300));
    EXPECT_LT(took, milliseconds(2000));
}

TEST(BusOpen, SessionBusFromTheEnvironmentAnswersAndAMissingOneFailsAtOnce) {
    {
        testing::PrivateSessionBus session;
        const auto bus = open_session_bus();
        ASSERT_TRUE(bus) << bus.error();
        const char* unique = nullptr;
        // The bus assigns the unique name in its reply to Hello, so having one proves more than an
        // open socket.
        EXPECT_GE(sd_bus_get_unique_name(bus.value().get(), &unique), 0);
    }
    const testing::ScopedEnv missing("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ombrel-bus");
    const auto started = Clock::now();
    const auto bus = open_session_bus();
    ASSERT_FALSE(bus);
    EXPECT_EQ(bus.error(), "No such file or directory");
    EXPECT_LT(Clock::now() - started, milliseconds(1000));
}

}  // namespace
}  // namespace ombrel::platform::dbus
