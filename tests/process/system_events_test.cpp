// The Linux system bus: logind's wake and NetworkManager's state bring the chosen feed
// up to date, on a bus of the test's own with stand-ins owning the two services' names.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/process/client_fixture.h"
#include "tests/support/background_process.h"
#include "tests/support/private_session_bus.h"

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// One stand-in process on the test's system bus (tests/support/fake_system_services.py).
struct StandIn {
    std::unique_ptr<BackgroundProcess> process;
    std::string unique_name;  // its connection's name on the bus
};

class SystemEventsTest : public ClientFixture {
protected:
    SystemEventsTest() {
        write_file(dir_.path() / "bus.conf", private_bus_config("unix:path=" + (dir_.path() / "bus").string()));
        bus_ = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" + (dir_.path() / "bus.conf").string(),
                                     "--nofork", "--print-address=1"},
            true);
        address_ = bus_->read_line();
        services_ = start_stand_in();
    }

    // A stand-in that owns the two names (none: "--no-names"; taken from their owner: "--take-over").
    StandIn start_stand_in(const std::string& mode = "") {
        std::vector<std::string> argv{"/usr/bin/python3",
                                      std::string(OMBREL_TEST_SUPPORT_DIR) + "/fake_system_services.py", address_};
        if (!mode.empty()) argv.push_back(mode);
        StandIn stand_in{std::make_unique<BackgroundProcess>(argv), {}};
        const std::string ready = stand_in.process->read_line();
        EXPECT_TRUE(starts_with(ready, "ready :")) << ready;
        stand_in.unique_name = ready.substr(ready.find(' ') + 1);
        return stand_in;
    }

    ClientOptions options_on_bus() const {
        ClientOptions opts = options();
        opts.extra_env["DBUS_SYSTEM_BUS_ADDRESS"] = address_;
        return opts;
    }

    // Makes a stand-in send its signal, e.g. "state 70", "sleep false to 1234".
    void emit_from(const StandIn& stand_in, const std::string& command) {
        const std::string call = "/usr/bin/dbus-send --bus=" + shell_quote(address_) +
                                 " --print-reply --dest=" + shell_quote(stand_in.unique_name) +
                                 " /ombrel/test org.ombrel.Test.Emit " + shell_quote("string:" + command) +
                                 " >/dev/null";
        ASSERT_EQ(std::system(call.c_str()), 0) << command;
    }
    void emit(const std::string& command) { emit_from(services_, command); }

    std::size_t requests_for_global() { return service().requests_for(kGlobal.service_path).size(); }

    // Waits until the service has had `count` requests for the feed.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (requests_for_global() < count) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    TempDir dir_;
    std::unique_ptr<BackgroundProcess> bus_;
    std::string address_;
    StandIn services_;
};

TEST_F(SystemEventsTest, AnOfflineStartSetsThePictureSoonAfterNetworkManagerIsConnected) {
    save_mode("global");
    ClientProcess client(options_on_bus());
    ASSERT_TRUE(client.wait_for_stderr_prefix("INFO - Restored refresh mode: global")) << client.stderr_text();
    ASSERT_TRUE(client.wait_for_stderr_prefix("ERROR - Failed to restore wallpaper on startup: "));

    start_service();
    emit("state 20");
    emit("state 70");
    const auto connected = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.wait_for_stderr_prefix("INFO - Wallpaper set successfully", 5s)) << client.stderr_text();
    EXPECT_LT(std::chrono::steady_clock::now() - connected, 5s);
    EXPECT_EQ(requests_for_global(), 1u);
    EXPECT_EQ(osascript_calls().size(), 1u);

    // Up to date now: the network coming back again asks nothing.
    emit("state 70");
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(requests_for_global(), 1u);
    quit_with_status_zero(client);
}

TEST_F(SystemEventsTest, AWakeAsksForTheFeedAtOnceAndNothingComesBetweenRestoreAndWake) {
    start_service();
    save_mode("global");
    ClientProcess client(options_on_bus());
    ASSERT_TRUE(client.wait_for_stderr_prefix("INFO - Restored refresh mode: global")) << client.stderr_text();
    ASSERT_EQ(requests_for_global(), 1u);

    emit("sleep true");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(requests_for_global(), 1u) << "going to sleep asks nothing";
    emit("sleep false");
    EXPECT_TRUE(wait_for_requests(2, 5s)) << client.stderr_text();
    // The picture is stored already: asked for, not downloaded again.
    EXPECT_EQ(service().requests_for(picture_path_on_service(kGlobal)).size(), 1u);
    quit_with_status_zero(client);
}

TEST_F(SystemEventsTest, ABurstOfStateChangesMakesOneUpdate) {
    save_mode("global");
    ClientProcess client(options_on_bus());
    ASSERT_TRUE(client.wait_for_stderr_prefix("ERROR - Failed to restore wallpaper on startup: "));
    start_service();
    for (int i = 0; i < 10; ++i) emit(i % 2 == 0 ? "state 70" : "state 20");
    ASSERT_TRUE(wait_for_requests(1, 5s)) << client.stderr_text();
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(requests_for_global(), 1u);
    quit_with_status_zero(client);
}

// Any client of the system bus may send a signal straight to the app's connection; only the owners of logind's and
// NetworkManager's names are heard, and the bus's word on who owns them cannot be faked either.
TEST_F(SystemEventsTest, SignalsSentStraightToTheAppCountOnlyFromTheOwnersOfTheNames) {
    save_mode("global");
    ClientProcess client(options_on_bus());
    ASSERT_TRUE(client.wait_for_stderr_prefix("ERROR - Failed to restore wallpaper on startup: "))
        << client.stderr_text();
    start_service();
    const std::string to_app = " to " + std::to_string(client.pid());

    const StandIn other = start_stand_in("--no-names");
    for (const char* command : {"state 70", "sleep false", "owner org.freedesktop.login1",
                                "owner org.freedesktop.NetworkManager", "state 70", "sleep false"})
        emit_from(other, command + to_app);
    std::this_thread::sleep_for(4s);
    EXPECT_EQ(requests_for_global(), 0u) << client.stderr_text();

    // The owner's own, sent the same way, are heard.
    emit("state 70" + to_app);
    ASSERT_TRUE(wait_for_requests(1, 5s)) << client.stderr_text();
    emit("sleep false" + to_app);
    EXPECT_TRUE(wait_for_requests(2, 5s)) << client.stderr_text();
    quit_with_status_zero(client);
}

TEST_F(SystemEventsTest, WhenTheNamesChangeHandsOnlyTheNewOwnerIsHeard) {
    save_mode("global");
    ClientProcess client(options_on_bus());
    ASSERT_TRUE(client.wait_for_stderr_prefix("ERROR - Failed to restore wallpaper on startup: "))
        << client.stderr_text();
    start_service();
    const std::string to_app = " to " + std::to_string(client.pid());

    // A second stand-in takes the names over; the first keeps its connection, and is one client among others.
    StandIn second = start_stand_in("--take-over");
    emit("state 70" + to_app);
    emit("sleep false" + to_app);
    std::this_thread::sleep_for(4s);
    EXPECT_EQ(requests_for_global(), 0u) << client.stderr_text();
    emit_from(second, "state 70");
    ASSERT_TRUE(wait_for_requests(1, 5s)) << client.stderr_text();

    // The second goes away, and with it its names; a third owns them next.
    second.process.reset();
    const StandIn third = start_stand_in();
    emit("sleep false" + to_app);
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(requests_for_global(), 1u) << client.stderr_text();
    emit_from(third, "sleep false");
    EXPECT_TRUE(wait_for_requests(2, 5s)) << client.stderr_text();
    quit_with_status_zero(client);
}

}  // namespace
}  // namespace ombrel::testing
