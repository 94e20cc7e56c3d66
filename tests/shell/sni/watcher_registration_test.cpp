#include "shell/sni/watcher_registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/format.h"
#include "platform/dbus/connection.h"
#include "tests/shell/sni/private_bus.h"

namespace ombrel::testing {
namespace {

using shell::sni::RetryPace;
using shell::sni::WatcherRegistration;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The quick tries and the slow pace shrunk so that a drop after the quick tries is seen in a second.
const RetryPace kPace{.first_delay = milliseconds(20),
                      .quick_tries = 2,
                      .window = std::chrono::seconds(60),
                      .slow = milliseconds(300),
                      .settle = milliseconds(200)};
constexpr std::size_t kQuick = 2;
// Long enough for one more slow try and its settling, were one sent.
constexpr milliseconds kListen{500};

const std::string kDroppingWarning =
    "WARN - " + format_message(shell::sni::kKeepsDroppingWarning, 1);  // 300 ms, said in whole seconds
const std::string kBack = std::string("INFO - ") + shell::sni::kBackLine;

// A WatcherRegistration on a connection of its own, under its unique name, driven by a thread the
// way the tray's loop drives it: the bus's messages first, then on_time, then a wait up to its deadline.
class RegistrationLoop {
public:
    RegistrationLoop(const PrivateBus& bus, const RetryPace& pace) : bus_(bus.connect()), registration_(pace) {
        const char* unique = nullptr;
        if (sd_bus_get_unique_name(bus_.get(), &unique) < 0) throw std::runtime_error("no unique name");
        const auto started = registration_.start(bus_.get(), unique);
        if (!started) throw std::runtime_error("start: " + started.error());
        thread_ = std::thread([this] { run(); });
    }
    ~RegistrationLoop() {
        stop_ = true;
        thread_.join();
    }
    RegistrationLoop(const RegistrationLoop&) = delete;
    RegistrationLoop& operator=(const RegistrationLoop&) = delete;

private:
    void run() {
        while (!stop_) {
            while (sd_bus_process(bus_.get(), nullptr) > 0) {
            }
            registration_.on_time(Clock::now());
            auto until = Clock::now() + milliseconds(20);  // looks at stop_ that often
            if (const auto deadline = registration_.deadline()) until = std::min(until, *deadline);
            (void)platform::dbus::wait_for_bus(bus_.get(), {}, until);
        }
    }

    Bus bus_;
    WatcherRegistration registration_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

bool has_line(const CapturedStderr& captured, const std::string& line) {
    return captured.text().find(line + "\n") != std::string::npos;
}

std::vector<std::string> lines_of(const CapturedStderr& captured) {
    std::vector<std::string> lines;
    const std::string text = captured.text();
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Gaps between registrations: the quick ones doubling from the first delay, then the slow pace.
void expect_paced(const std::vector<FakeWatcher::Clock::time_point>& at) {
    for (std::size_t i = 1; i < at.size(); ++i) {
        const auto least = i <= kQuick ? kPace.first_delay * (1 << (i - 1)) : kPace.slow;
        EXPECT_GE(at[i] - at[i - 1], least) << "registration " << i;
    }
}

TEST(WatcherRegistration, AfterTheQuickTriesKeepsRegisteringAtTheSlowPaceUntilTheItemStaysThenSaysSo) {
    ensure_logger_installed();
    PrivateBus bus;
    // Drops the first registration, both quick tries and two slow ones; keeps the sixth.
    FakeWatcher watcher(bus, {.drops = static_cast<int>(1 + kQuick + 2)});
    CapturedStderr captured;
    RegistrationLoop loop(bus, kPace);

    ASSERT_TRUE(watcher.listen_until([&] { return has_line(captured, kBack); })) << captured.text();
    watcher.listen_for(kListen);

    EXPECT_EQ(watcher.registrations().size(), 1 + kQuick + 3);
    expect_paced(watcher.registration_times());
    EXPECT_EQ(lines_of(captured), (std::vector<std::string>{kDroppingWarning, kBack}));
}

TEST(WatcherRegistration, AWatcherThatNeverKeepsTheItemGetsSlowTriesWhileItIsThereAndNoneOnceItHasGone) {
    ensure_logger_installed();
    PrivateBus bus;
    auto dropping = std::make_unique<FakeWatcher>(bus, WatcherConduct{.drops = WatcherConduct::kEvery});
    CapturedStderr captured;
    RegistrationLoop loop(bus, kPace);

    ASSERT_TRUE(dropping->wait_for_registrations(1 + kQuick + 3)) << captured.text();
    expect_paced(dropping->registration_times());
    EXPECT_EQ(lines_of(captured), std::vector<std::string>{kDroppingWarning});

    // The panel quits: no try goes to a watcher that is not there (it would say there is none),
    // and the next one gets the item once, from a clean slate.
    dropping.reset();
    std::this_thread::sleep_for(2 * kPace.slow);
    FakeWatcher next(bus);
    ASSERT_TRUE(next.wait_for_registrations(1)) << captured.text();
    next.listen_for(kListen);
    EXPECT_EQ(next.registrations().size(), 1u);
    EXPECT_EQ(lines_of(captured), std::vector<std::string>{kDroppingWarning});
}

}  // namespace
}  // namespace ombrel::testing
