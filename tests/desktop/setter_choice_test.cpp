// Which picture method of the Linux edition applies, from the session's environment.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "app/edition.h"
#include "desktop/desktop_environment.h"
#include "tests/desktop/linux_test_env.h"

namespace ombrel::desktop {
namespace {

using testing::ScopedSession;
using testing::SessionVariables;

// The Linux table's methods in their order.
constexpr const char* kMethodNames[] = {"gnome", "cinnamon", "mate", "xfce", "plasma", "sway", "xwallpaper", "feh"};

// The name of the first method of the table whose probe applies, or "none".
std::string chosen_method() {
    const auto setters = desktop_edition().setters;
    EXPECT_EQ(setters.size(), std::size(kMethodNames));
    for (std::size_t i = 0; i < setters.size() && i < std::size(kMethodNames); ++i) {
        const Status applies = setters[i].probe();
        if (applies.ok()) return kMethodNames[i];
        EXPECT_TRUE(applies.unavailable()) << kMethodNames[i] << ": " << applies.error();
    }
    return "none";
}

TEST(SetterChoice, TheEnvironmentPicksTheMethod) {
    const std::string wl = "wayland-1";
    const std::string x = ":0";
    const std::string sock = "/run/user/1000/sway-ipc.sock";
    const struct {
        SessionVariables session;
        const char* method;
    } cases[] = {
        {{"GNOME", {}, wl, x}, "gnome"},
        {{"ubuntu:GNOME", {}, wl, x}, "gnome"},
        {{"gnome", {}, {}, x}, "gnome"},  // the names compare without regard to case
        {{"GNOME-Flashback:GNOME", {}, {}, x}, "gnome"},
        {{"Budgie:GNOME", {}, {}, x}, "gnome"},
        {{"Pantheon", {}, {}, x}, "gnome"},
        {{"Unity:Unity7:ubuntu", {}, {}, x}, "gnome"},
        {{"X-Cinnamon", {}, {}, x}, "cinnamon"},
        {{"MATE", {}, {}, x}, "mate"},
        {{"XFCE", {}, {}, x}, "xfce"},
        {{"KDE", {}, wl, x}, "plasma"},
        {{"KDE", sock, wl, {}}, "plasma"},  // a desktop named outright wins over sway's socket
        {{"sway", sock, wl, x}, "sway"},
        {{{}, sock, wl, {}}, "sway"},
        {{"i3", {}, {}, x}, "xwallpaper"},
        {{{}, {}, {}, x}, "xwallpaper"},
        {{"", {}, {}, x}, "xwallpaper"},
        {{"GNOMEish", {}, {}, x}, "xwallpaper"},  // a whole entry must match
        {{"Hyprland", {}, wl, x}, "none"},        // X11 under a Wayland compositor is not the desktop
        {{"XFCE:", {}, {}, {}}, "xfce"},
        {{{}, {}, {}, {}}, "none"},
        {{"GNOME", {}, {}, {}}, "gnome"},  // what XDG_CURRENT_DESKTOP names is trusted without a display
    };
    for (const auto& c : cases) {
        const ScopedSession session(c.session);
        EXPECT_EQ(chosen_method(), c.method) << describe(read_desktop_environment());
    }
}

TEST(SetterChoice, NothingApplyingNamesWhatWasDetected) {
    const struct {
        SessionVariables session;
        const char* text;
    } cases[] = {
        {{"Hyprland", {}, "wayland-1", ":1"},
         "no supported desktop found (XDG_CURRENT_DESKTOP=Hyprland, SWAYSOCK unset, WAYLAND_DISPLAY set, DISPLAY set)"},
        {{{}, {}, {}, {}},
         "no supported desktop found (XDG_CURRENT_DESKTOP unset, SWAYSOCK unset, WAYLAND_DISPLAY unset, DISPLAY "
         "unset)"},
        {{"", "", "", ""},  // empty counts as unset
         "no supported desktop found (XDG_CURRENT_DESKTOP unset, SWAYSOCK unset, WAYLAND_DISPLAY unset, DISPLAY "
         "unset)"},
    };
    for (const auto& c : cases) {
        const ScopedSession session(c.session);
        const Status done = set_desktop_picture(desktop_edition().setters, "/tmp/picture.jpg");
        ASSERT_FALSE(done.ok());
        EXPECT_TRUE(done.unavailable());
        EXPECT_EQ(done.error(), c.text);
    }
}

}  // namespace
}  // namespace ombrel::desktop
