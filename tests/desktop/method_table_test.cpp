#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/desktop_setter.h"
#include "desktop/login_item.h"
#include "desktop/url_opener.h"
#include "tests/support/test_env.h"

namespace ombrel::desktop {
namespace {

// What the fake methods did, in order: "probe:NAME" and "set:NAME".
std::vector<std::string> g_calls;

template <int N>
Status probe_applies() {
    g_calls.push_back("probe:" + std::to_string(N));
    return {};
}
template <int N>
Status probe_absent() {
    g_calls.push_back("probe:" + std::to_string(N));
    return make_unavailable("desktop " + std::to_string(N) + " is not running");
}
Status probe_broken() { return make_error("probe failed"); }

template <int N>
Status set_ok(const std::string& path) {
    g_calls.push_back("set:" + std::to_string(N) + ":" + path);
    return {};
}
Status set_failed(const std::string&) { return make_error("setter failed"); }
Status set_absent(const std::string&) { return make_unavailable("program not installed"); }
// An unavailable error that reached the method from a helper's Result and is handed on whole.
Status set_absent_wrapped(const std::string&) {
    const Result<std::string> program = make_unavailable("program not installed");
    return program.error_record();
}
Status probe_absent_wrapped() {
    const Result<int> desktop = make_unavailable("desktop not running");
    return desktop.error_record();
}

class MethodTableTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
};

TEST_F(MethodTableTest, UnavailableMovesOnAndFailureStops) {
    // When none applies, the text names what the environment said.
    const testing::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "Foo:bar");
    const testing::ScopedEnv sway("SWAYSOCK", std::nullopt);
    const testing::ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    const testing::ScopedEnv x11("DISPLAY", "");
    const std::string none =
        "no supported desktop found (XDG_CURRENT_DESKTOP=Foo:bar, SWAYSOCK unset, WAYLAND_DISPLAY set, DISPLAY unset)";
    struct Case {
        const char* what;
        std::vector<SetterMethod> table;
        bool ok;
        bool unavailable;
        std::string error;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"first applies",
         {{probe_applies<1>, set_ok<1>}, {probe_applies<2>, set_ok<2>}},
         true,
         false,
         "",
         {"probe:1", "set:1:/p"}},
        {"probe says absent",
         {{probe_absent<1>, set_ok<1>}, {probe_applies<2>, set_ok<2>}},
         true,
         false,
         "",
         {"probe:1", "probe:2", "set:2:/p"}},
        {"action says absent",
         {{probe_applies<1>, set_absent}, {probe_applies<2>, set_ok<2>}},
         true,
         false,
         "",
         {"probe:1", "probe:2", "set:2:/p"}},
        {"a wrapped absent answer moves on too",
         {{probe_absent_wrapped, set_ok<1>}, {probe_applies<2>, set_absent_wrapped}, {probe_applies<3>, set_ok<3>}},
         true,
         false,
         "",
         {"probe:2", "probe:3", "set:3:/p"}},
        {"a failure is the answer",
         {{probe_applies<1>, set_failed}, {probe_applies<2>, set_ok<2>}},
         false,
         false,
         "setter failed",
         {"probe:1"}},
        {"a failed probe is the answer", {{probe_broken, set_ok<1>}}, false, false, "probe failed", {}},
        {"none applies",
         {{probe_absent<1>, set_ok<1>}, {probe_absent<2>, set_ok<2>}},
         false,
         true,
         none,
         {"probe:1", "probe:2"}},
        {"empty table", {}, false, true, none, {}},
    };
    for (const auto& c : cases) {
        g_calls.clear();
        const Status done = set_desktop_picture(c.table, "/p");
        EXPECT_EQ(done.ok(), c.ok) << c.what;
        if (!done.ok()) {
            EXPECT_EQ(done.unavailable(), c.unavailable) << c.what;
            EXPECT_EQ(done.error(), c.error) << c.what;
        }
        EXPECT_EQ(g_calls, c.calls) << c.what;
    }
}

Result<bool> enabled_yes(const LoginEntry&) { return true; }
Result<bool> enabled_absent(const LoginEntry&) { return make_unavailable("no autostart folder"); }
Status enable_records(const LoginEntry& entry) {
    g_calls.push_back("enable:" + entry.name);
    return {};
}
Status disable_fails(const LoginEntry&) { return make_error("read-only"); }

TEST_F(MethodTableTest, LaunchAtLoginAsksTheFirstMethodThatApplies) {
    const LoginItemMethod methods[] = {
        {probe_absent<1>, enabled_absent, enable_records, disable_fails},
        {probe_applies<2>, enabled_yes, enable_records, disable_fails},
    };
    const LaunchAtLogin launch(methods, LoginEntry{"Entry", "/bin/sh", {}, {}});
    const auto enabled = launch.is_enabled();
    ASSERT_TRUE(enabled.ok());
    EXPECT_TRUE(enabled.value());
    EXPECT_TRUE(launch.enable().ok());
    EXPECT_EQ(launch.disable().error(), "read-only");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"probe:1", "probe:2", "probe:1", "probe:2", "enable:Entry", "probe:1",
                                                 "probe:2"}));

    const LaunchAtLogin none({}, LoginEntry{"Entry", "/bin/sh", {}, {}});
    EXPECT_TRUE(none.is_enabled().unavailable());
}

TEST_F(MethodTableTest, UrlOpenerWithNoMethodIsUnavailable) {
    const Status done = open_url({}, "https://example.invalid", [](const AppError&) { ADD_FAILURE(); });
    EXPECT_TRUE(done.unavailable());
    EXPECT_EQ(done.error(), "no URL opener found");
}

}  // namespace
}  // namespace ombrel::desktop
