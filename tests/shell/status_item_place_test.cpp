/*
 * Checks the text that says why the status-item menu stays closed, and that there is none when the
 * icon can be seen. A case is a snapshot of flags, icon frame and screens, so the rule is tested
 * on plain data. The snapshots start from one visible icon and then move its frame or clear one
 * flag, which ties a reason to a single cause.
 */
#include "shell/status_item_place.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ombrel::shell {
namespace {

// A 1512 x 982 point screen whose camera housing leaves 37-point-high areas beside it, and a
// plain 1920 x 1080 screen to its right.
const ScreenPlace kNotched{{0, 0, 1512, 982}, {0, 945, 654, 37}, {858, 945, 654, 37}};
// The empty side areas stand for a screen without a housing.
const ScreenPlace kPlain{{1512, 0, 1920, 1080}, {}, {}};

StatusItemPlace visible_at(Rect frame) {
    StatusItemPlace place;
    place.exists = true;
    place.shown = true;
    place.on_screen = true;
    place.frame = frame;
    place.screens = {kNotched, kPlain};
    return place;
}

TEST(StatusItemPlace, TheMenuOpensOnlyUnderAnIconTheUserCanSee) {
    struct Case {
        const char* what;
        StatusItemPlace place;
        // Only the opening words are compared, so the rest of a message may change.
        std::optional<std::string> reason_starts;  // nullopt: the menu opens
    };
    StatusItemPlace not_made = visible_at({1200, 945, 24, 37});
    not_made.exists = false;
    StatusItemPlace removed = visible_at({1200, 945, 24, 37});
    removed.shown = false;
    StatusItemPlace covered = visible_at({1200, 945, 24, 37});
    covered.on_screen = false;
    // Y grows upward: the areas beside the housing run from 945 to 982, the screen's top. The
    // housing covers x 654 to 858, so a frame from 845 to 869 is partly hidden, while one from
    // 1500 to 1524 crosses the border at 1512 and fits in neither screen.
    const Case cases[] = {
        {"beside the housing, right", visible_at({1200, 945, 24, 37}), std::nullopt},
        {"beside the housing, left edge", visible_at({0, 945, 24, 37}), std::nullopt},
        // A menu bar a point taller than the area beside the housing still shows the icon.
        {"taller menu bar", visible_at({1200, 944, 24, 38}), std::nullopt},
        {"plain screen", visible_at({3000, 1056, 24, 24}), std::nullopt},
        {"behind the housing", visible_at({700, 945, 24, 37}), "the menu-bar icon is behind the camera housing"},
        {"half behind the housing", visible_at({845, 945, 24, 37}), "the menu-bar icon is behind the camera housing"},
        {"below the menu bar's rows", visible_at({1200, 500, 24, 37}),
         "the menu-bar icon is behind the camera housing"},
        {"off every screen", visible_at({-400, 945, 24, 37}), "the menu-bar icon lies outside every screen"},
        {"across two screens", visible_at({1500, 945, 24, 37}), "the menu-bar icon lies outside every screen"},
        {"no frame", visible_at({0, 0, 0, 0}), "the menu-bar icon is not on screen"},
        {"covered", covered, "the menu-bar icon is not on screen"},
        {"switched off", removed, "the menu-bar icon is switched off"},
        {"not made", not_made, "the menu-bar icon has not been made yet"},
    };
    for (const Case& c : cases) {
        const auto reason = why_menu_cannot_open(c.place);
        if (!c.reason_starts) {
            EXPECT_EQ(reason, std::nullopt) << c.what << ": " << reason.value_or("");
        } else {
            // ASSERT, because the next line dereferences the optional.
            ASSERT_TRUE(reason.has_value()) << c.what;
            EXPECT_TRUE(reason->starts_with(*c.reason_starts)) << c.what << ": " << *reason;
        }
    }
}

}  // namespace
}  // namespace ombrel::shell
