#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/shell.h"
#include "tests/shell/fake_backend.h"

namespace ombrel::testing {
namespace {

shell::Context context_with_windows(std::vector<std::string> labels) {
    shell::Context context;
    for (auto& label : labels) {
        shell::WindowConfig window;
        window.label = std::move(label);
        context.windows.push_back(window);
    }
    return context;
}

std::unique_ptr<shell::App> build_app(FakeBackend::Record& record, shell::SetupStep setup,
                                      shell::Context context = context_with_windows({"main"})) {
    shell::Builder builder(std::make_unique<FakeBackend>(record));
    builder.setup(std::move(setup));
    auto built = builder.build(std::move(context));
    EXPECT_TRUE(built.ok());
    return std::move(built).value();
}

TEST(AppLifecycle, WindowsExistBeforeTheSetupStepAndEventsWaitForItToReturn) {
    FakeBackend::Record record;
    std::vector<std::string> handled;
    std::vector<std::string> windows_seen_by_setup;
    record.events_after_ready = {"after1", "after2"};
    auto app = build_app(
        record,
        [&](shell::App& app) {
            windows_seen_by_setup = record.windows;
            app.on_menu_event([&](shell::App&, const std::string& id) { handled.push_back(id); });
            // An event that reaches the shell while the step is still running is not handled.
            record.deliver("during_setup");
            return Status{};
        },
        context_with_windows({"main", "second"}));

    EXPECT_THROW(app->run(), LoopEnded);
    EXPECT_EQ(windows_seen_by_setup, (std::vector<std::string>{"main", "second"}));
    EXPECT_EQ(handled, (std::vector<std::string>{"after1", "after2"}));
}

TEST(AppLifecycle, EventsWithoutAHandlerAreDropped) {
    FakeBackend::Record record;
    record.events_after_ready = {"quit"};
    auto app = build_app(record, [](shell::App&) { return Status{}; });
    EXPECT_THROW(app->run(), LoopEnded);
}

TEST(AppLifecycle, ExitGoesToTheBackendWithItsCode) {
    FakeBackend::Record record;
    record.events_after_ready = {"quit"};
    auto app = build_app(record, [](shell::App& app) {
        app.on_menu_event([](shell::App& app, const std::string&) { app.exit(0); });
        return Status{};
    });
    try {
        app->run();
        FAIL() << "run returned";
    } catch (const ExitRequested& request) {
        EXPECT_EQ(request.code, 0);
    }
}

TEST(AppLifecycle, TrayHandleCopiesReplaceTheMenuOfTheSameIcon) {
    FakeBackend::Record record;
    auto app = build_app(record, nullptr);
    auto tray = app->create_tray_icon(shell::Icon{}, {{"a", "A", true}});
    ASSERT_TRUE(tray.ok());
    const shell::TrayIcon copy = tray.value();
    ASSERT_TRUE(copy.set_menu({{"b", "B", false}}).ok());
    ASSERT_EQ(record.menus.size(), 2u);
    EXPECT_EQ(record.menu_tray_ids, (std::vector<int>{7, 7}));
    EXPECT_EQ(record.menus[1][0].id, "b");
    EXPECT_FALSE(record.menus[1][0].enabled);
}

using AppLifecycleDeathTest = ::testing::Test;

TEST_F(AppLifecycleDeathTest, FailedSetupStepAbortsWithTheReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FakeBackend::Record record;
    auto app = build_app(record, [](shell::App&) { return Status{make_error("Failed to lock state")}; });
    EXPECT_EXIT(app->run(), ::testing::KilledBySignal(SIGABRT),
                "Failed to setup app: error encountered during setup hook: Failed to lock state");
}

TEST_F(AppLifecycleDeathTest, FailedWindowAbortsBeforeTheSetupStep) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FakeBackend::Record record;
    record.window_error = "no window system";
    auto app = build_app(record, [](shell::App&) -> Status {
        std::fputs("setup ran\n", stderr);
        return {};
    });
    EXPECT_EXIT(app->run(), ::testing::KilledBySignal(SIGABRT), "^Failed to setup app: no window system\n$");
}

// Holds the calling thread as a stalled service would, until the process ends,
// while another thread sends it `signal` as kill(1) would.
void wait_for_ever_and_receive(int signal) {
    std::thread([signal] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(::getpid(), signal);
    }).detach();
    int fds[2];
    if (::pipe(fds) != 0) return;
    char byte;
    while (::read(fds[0], &byte, 1) != 0) {
    }
    std::fputs("the wait ended\n", stderr);
}

// A set-up step or a menu command may hold the main thread for as long as the
// service likes; SIGINT and SIGTERM must still end the process at once, with 0.
TEST_F(AppLifecycleDeathTest, QuitSignalsEndWithStatusZeroWhileTheMainThreadIsBusy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* busy_in;
        int signal;
    };
    for (const Case c : {Case{"the set-up step", SIGTERM}, Case{"the set-up step", SIGINT},
                         Case{"a menu command", SIGTERM}, Case{"a menu command", SIGINT}}) {
        SCOPED_TRACE(std::string(c.busy_in) + ", signal " + std::to_string(c.signal));
        const bool in_setup = std::string(c.busy_in) == "the set-up step";
        FakeBackend::Record record;
        if (!in_setup) record.events_after_ready = {"daily_global"};
        auto app = build_app(record, [in_setup, signal = c.signal](shell::App& app) {
            if (in_setup) wait_for_ever_and_receive(signal);
            app.on_menu_event([signal](shell::App&, const std::string&) { wait_for_ever_and_receive(signal); });
            return Status{};
        });
        EXPECT_EXIT(app->run(), ::testing::ExitedWithCode(0), "^$");
    }
}

}  // namespace
}  // namespace ombrel::testing
