// How soon the picture follows the machine's events on Linux, on a system bus of the
// benchmark's own with stand-ins for logind and NetworkManager:
// - an offline start (the service closed, the saved feed's restore fails), then the
//   service opens and NetworkManager reports a global connection: the time from that
//   state change to the picture set;
// - a wake (logind's PrepareForSleep false) with the picture up to date: the time from
//   the signal to the service's request for the day's picture.
// Without the events both wait for the worker's next cycle, up to 600 s.
// - an offline start where nothing reports the network (no system bus): the service opens
//   10 s after the failed restore, and the offline retries (15 s, 30 s, ...) set the picture:
//   the time from the failed restore to the picture set.
//
//   events_bench [runs]      (default 5)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/bench_support.h"
#include "tests/support/background_process.h"
#include "tests/support/client_process.h"
#include "tests/support/fake_program.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/test_env.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_service.h"

namespace {

using namespace ombrel::bench;
using namespace std::chrono_literals;
using ombrel::testing::BackgroundProcess;
using ombrel::testing::ClientProcess;
using ombrel::testing::FakePrograms;
using ombrel::testing::TempDir;
using ombrel::testing::TestService;

constexpr char kInfoPath[] = "/today";
constexpr char kPicturePath[] = "/pictures/global.jpg";
const std::string kSetLine = "INFO - Wallpaper set successfully on macOS";

// A system bus with the two stand-ins on it (tests/support/fake_system_services.py).
class FakeSystemBus {
public:
    FakeSystemBus() {
        const std::string config = (dir_.path() / "bus.conf").string();
        ombrel::testing::write_file(config,
                                    ombrel::testing::private_bus_config("unix:path=" + (dir_.path() / "bus").string()));
        daemon_ = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork",
                                     "--print-address=1"},
            true);
        address_ = daemon_->read_line();
        services_ = std::make_unique<BackgroundProcess>(std::vector<std::string>{
            "/usr/bin/python3", std::string(OMBREL_TEST_SUPPORT_DIR) + "/fake_system_services.py", address_});
        if (!services_->read_line().starts_with("ready "))
            throw std::runtime_error("the stand-in services did not start");
    }

    const std::string& address() const { return address_; }

    // Makes a stand-in send its signal, e.g. "state 70" or "sleep false".
    void emit(const std::string& command) const {
        const std::string call = "/usr/bin/dbus-send --bus=" + ombrel::testing::shell_quote(address_) +
                                 " --print-reply --dest=org.freedesktop.login1 /ombrel/test org.ombrel.Test.Emit " +
                                 ombrel::testing::shell_quote("string:" + command) + " >/dev/null";
        if (std::system(call.c_str()) != 0) throw std::runtime_error("dbus-send failed: " + command);
    }

private:
    TempDir dir_;
    std::unique_ptr<BackgroundProcess> daemon_;
    std::string address_;
    std::unique_ptr<BackgroundProcess> services_;
};

std::unique_ptr<TestService> open_service() {
    TestService::Options options;
    options.port = OMBREL_TEST_SERVICE_PORT;
    auto service = std::make_unique<TestService>(options);
    service->set_route(kPicturePath, {{"body_hex", ombrel::testing::hex_of(ombrel::testing::whole_jpeg("bench"))}});
    service->set_route(
        kInfoPath, {{"body", nlohmann::json{{"file_name", "global.jpg"}, {"url", service->url(kPicturePath)}}.dump()}});
    return service;
}

// The app with the Global feed saved, on the system bus at `bus_address`.
std::unique_ptr<ClientProcess> start_app(const std::filesystem::path& home, const FakePrograms& fakes,
                                         const std::string& bus_address) {
    std::filesystem::create_directories(home / ".ombrel-wallpaper-client");
    ombrel::testing::write_file(home / ".ombrel-wallpaper-client" / "config.json", R"({"refresh_mode": "global"})");
    ombrel::testing::ClientOptions options;
    options.executable = OMBREL_BENCH_TESTSVC_CLIENT;
    options.home = home.string();
    options.path = fakes.dir().string() + ":/usr/bin:/bin";
    options.extra_env["DBUS_SYSTEM_BUS_ADDRESS"] = bus_address;
    auto app = std::make_unique<ClientProcess>(options);
    if (!app->wait_for_stderr_prefix("INFO - Restored refresh mode: global"))
        throw std::runtime_error("the app did not restore its feed:\n" + app->stderr_text());
    return app;
}

void quit(ClientProcess& app) {
    app.send_line("quit");
    app.wait_for_exit();
}

// Milliseconds from NetworkManager's "connected" to the picture set, after an offline start.
double offline_start_ms(const FakePrograms& fakes, const FakeSystemBus& bus) {
    TempDir home;
    auto app = start_app(home.path(), fakes, bus.address());
    if (!app->wait_for_stderr_prefix("ERROR - Failed to restore wallpaper on startup: "))
        throw std::runtime_error("the restore did not fail offline:\n" + app->stderr_text());
    const auto service = open_service();
    bus.emit("state 20");
    const auto start = Clock::now();
    bus.emit("state 70");
    if (!app->wait_for_stderr_prefix(kSetLine, 30s))
        throw std::runtime_error("no picture after the network came up:\n" + app->stderr_text());
    const double elapsed = since_ms(start);
    quit(*app);
    return elapsed;
}

// Milliseconds from logind's wake to the service's request for the day's picture.
double wake_ms(const FakePrograms& fakes, const FakeSystemBus& bus) {
    const auto service = open_service();
    TempDir home;
    auto app = start_app(home.path(), fakes, bus.address());
    if (!app->wait_for_stderr_prefix(kSetLine)) throw std::runtime_error("no picture at start:\n" + app->stderr_text());
    const std::size_t before = service->requests_for(kInfoPath).size();
    bus.emit("sleep true");
    const auto start = Clock::now();
    bus.emit("sleep false");
    while (service->requests_for(kInfoPath).size() == before) {
        if (Clock::now() - start > 30s) throw std::runtime_error("no request after the wake:\n" + app->stderr_text());
        std::this_thread::sleep_for(5ms);
    }
    const double elapsed = since_ms(start);
    quit(*app);
    return elapsed;
}

// Seconds from the failed restore of an offline start with no event source to the picture set,
// the service opening 10 s after the failure.
double offline_without_events_s(const FakePrograms& fakes) {
    TempDir home;
    auto app = start_app(home.path(), fakes, "unix:path=" + (home.path() / "no-such-bus").string());
    if (!app->wait_for_stderr_prefix("ERROR - Failed to restore wallpaper on startup: "))
        throw std::runtime_error("the restore did not fail offline:\n" + app->stderr_text());
    const auto failed = Clock::now();
    std::this_thread::sleep_for(10s);
    const auto service = open_service();
    if (!app->wait_for_stderr_prefix(kSetLine, 60s))
        throw std::runtime_error("no picture after the service opened:\n" + app->stderr_text());
    const double elapsed = since_ms(failed) / 1000;
    quit(*app);
    return elapsed;
}

int run_bench(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    FakePrograms fakes("osascript", "exit 0");
    const FakeSystemBus bus;
    std::vector<double> offline, wake;
    for (int i = 0; i < runs; ++i) {
        offline.push_back(offline_start_ms(fakes, bus));
        wake.push_back(wake_ms(fakes, bus));
    }
    // Each takes a quarter of a minute: fewer runs.
    std::vector<double> unwatched;
    for (int i = 0; i < std::min(runs, 3); ++i) unwatched.push_back(offline_without_events_s(fakes));
    std::printf("median of %d runs; without these events both wait for the next cycle, up to 600 s\n", runs);
    print_figure("offline start: network connected to picture set", fixed(median(offline)) + " ms",
                 "slowest " + fixed(*std::max_element(offline.begin(), offline.end())) + " ms", "<= 5000 ms",
                 median(offline) <= 5000);
    print_figure("wake to the service asked", fixed(median(wake)) + " ms",
                 "slowest " + fixed(*std::max_element(wake.begin(), wake.end())) + " ms", "<= 5000 ms",
                 median(wake) <= 5000);
    print_figure("offline start, no event source: restore failed to picture set, service up after 10 s",
                 fixed(median(unwatched)) + " s",
                 "slowest " + fixed(*std::max_element(unwatched.begin(), unwatched.end())) + " s (" +
                     std::to_string(unwatched.size()) + " runs)",
                 "<= 20 s", median(unwatched) <= 20);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return ombrel::bench::run_reporting_failures(argc, argv, run_bench); }
