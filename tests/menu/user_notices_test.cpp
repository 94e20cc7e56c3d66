#include "menu/user_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_backend.h"

namespace ombrel {
namespace {

using Ids = std::vector<std::string>;

// Each try at setting the picture, and the notices it adds: a reason is told once,
// and again only after a try that shows it cleared.
TEST(UserNotices, PictureReasonsAreToldOncePerSpellAndAgainOnceTheyCameBack) {
    testing::FakeBackend backend;
    UserNotices notices(backend, "装一个设置壁纸的程序。");
    struct Step {
        Status outcome;
        Ids added;
    };
    const Step steps[] = {
        {make_unavailable("no supported desktop found"), {"no_desktop_method"}},
        {make_unavailable("no supported desktop found"), {}},
        {make_error("Failed to set wallpaper"), {}},  // a method applied: the desktop reason cleared
        {make_unavailable("no supported desktop found"), {"no_desktop_method"}},
        {make_refused("Failed to set wallpaper on macOS: (-1743)"), {"permission_refused"}},
        {make_refused("Failed to set wallpaper on macOS: (-1743)"), {}},
        {make_error("Failed to set wallpaper on macOS: other"), {}},  // says nothing about the permission
        {make_refused("Failed to set wallpaper on macOS: (-1743)"), {}},
        {Status{}, {}},
        {make_refused("Failed to set wallpaper on macOS: (-1743)"), {"permission_refused"}},
    };
    std::size_t seen = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        notices.picture_outcome(steps[i].outcome);
        const Ids all = backend.notice_ids();
        EXPECT_EQ(Ids(all.begin() + static_cast<long>(seen), all.end()), steps[i].added) << "step " << i;
        seen = all.size();
    }
    // The edition's advice ends the desktop notice.
    const std::string& body = backend.notices.front().body;
    EXPECT_EQ(body.substr(body.size() - std::string("装一个设置壁纸的程序。").size()), "装一个设置壁纸的程序。");
}

TEST(UserNotices, OnlyTheRefusedPermissionOpensSomethingAndThatIsTheAutomationPane) {
    for (const auto reason : {NoticeReason::permission_refused, NoticeReason::no_desktop_method,
                              NoticeReason::choice_not_saved, NoticeReason::login_item_not_enabled}) {
        const shell::Notice notice = notice_for(reason, "");
        EXPECT_FALSE(notice.title.empty());
        EXPECT_FALSE(notice.body.empty());
        EXPECT_EQ(notice.action_url, reason == NoticeReason::permission_refused
                                         ? "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"
                                         : "");
    }
}

}  // namespace
}  // namespace ombrel
