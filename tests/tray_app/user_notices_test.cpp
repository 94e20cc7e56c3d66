#include "tray_app/user_notices.h"

#include <gtest/gtest.h>

#include <optional>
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
    UserNotices notices(backend, "装一个设置壁纸的程序。", NoticeReason::permission_refused);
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

// A picture that could not be stored on a full disk is told once, and again after one was stored.
TEST(UserNotices, AFullDiskIsToldOnceUntilAPictureIsStoredAgain) {
    testing::FakeBackend backend;
    UserNotices notices(backend, "");
    const AppError full("No space left on device", ErrorKind::no_space);
    notices.storage_outcome(full);
    notices.storage_outcome(full);
    notices.storage_outcome(make_error("picture request failed with HTTP status 404"));  // says nothing of the disk
    EXPECT_EQ(backend.notice_ids(), Ids{"disk_full"});
    notices.storage_outcome(Status{});
    notices.storage_outcome(full);
    EXPECT_EQ(backend.notice_ids(), (Ids{"disk_full", "disk_full"}));
    EXPECT_EQ(backend.notices.front().title, "磁盘空间不足");
}

// A setter's refusal (access denied, a policy) is told on every edition: as the edition
// says where to allow it (macOS's Automation pane), or else as the general reason.
TEST(UserNotices, ARefusedPictureIsToldOnEveryEditionAndOnlyARefusal) {
    struct Row {
        std::optional<NoticeReason> edition_says;  // none: the general default
        Status outcome;
        Ids added;
    };
    const Row rows[] = {
        {std::nullopt,
         make_refused("Failed to set wallpaper with SystemParametersInfo: error 5: Access denied"),
         {"picture_refused"}},
        {NoticeReason::picture_refused,
         make_refused("Failed to set wallpaper with IDesktopWallpaper: error 0x80070005"),
         {"picture_refused"}},
        {NoticeReason::permission_refused,
         make_refused("Failed to set wallpaper on macOS: (-1743)"),
         {"permission_refused"}},
        {std::nullopt, make_error("Failed to set wallpaper with SystemParametersInfo: error 2: File not found"), {}},
    };
    for (const auto& row : rows) {
        testing::FakeBackend backend;
        std::optional<UserNotices> notices;
        if (row.edition_says)
            notices.emplace(backend, "", *row.edition_says);
        else
            notices.emplace(backend, "");
        notices->picture_outcome(row.outcome);
        notices->picture_outcome(row.outcome);  // told once
        EXPECT_EQ(backend.notice_ids(), row.added) << row.outcome.error();
        notices->picture_outcome(Status{});  // set at last: told again when it comes back
        notices->picture_outcome(row.outcome);
        EXPECT_EQ(backend.notice_ids().size(), 2 * row.added.size()) << row.outcome.error();
    }
}

TEST(UserNotices, OnlyTheRefusedPermissionOpensSomethingAndThatIsTheAutomationPane) {
    for (const auto reason :
         {NoticeReason::permission_refused, NoticeReason::picture_refused, NoticeReason::no_desktop_method,
          NoticeReason::choice_not_saved, NoticeReason::login_item_not_enabled, NoticeReason::disk_full}) {
        const shell::Notice notice = notice_for(reason, "");
        EXPECT_FALSE(notice.title.empty());
        EXPECT_FALSE(notice.body.empty());
        EXPECT_EQ(notice.action_url, reason == NoticeReason::permission_refused
                                         ? "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"
                                         : "");
    }
}

// Some desktops show one line of a notice's body: what to do comes first, short.
TEST(UserNotices, EachBodyStartsWithWhatToDoInAShortSentence) {
    const auto first_sentence_length = [](const std::string& body) {
        const std::string sentence = body.substr(0, body.find("。"));
        std::size_t code_points = 0;
        for (const unsigned char byte : sentence) code_points += (byte & 0xC0) != 0x80;
        return code_points;
    };
    std::vector<shell::Notice> notices = {notice_for(NoticeReason::permission_refused, "")};
    notices.push_back(notice_for(NoticeReason::disk_full, ""));
    for (const auto unsaved : {UnsavedChoice::picture_in_effect, UnsavedChoice::this_run_only, UnsavedChoice::no_home})
        notices.push_back(notice_for(NoticeReason::choice_not_saved, "", unsaved));
    for (const auto& notice : notices) {
        EXPECT_TRUE(notice.body.starts_with("请")) << notice.body;
        EXPECT_LE(first_sentence_length(notice.body), 40u) << notice.body;
    }
    EXPECT_NE(notices[2].body.find("已生效"), std::string::npos);
    EXPECT_EQ(notices[3].body.find("已生效"), std::string::npos);
    EXPECT_EQ(notices[4].body.find("磁盘"), std::string::npos);
}

}  // namespace
}  // namespace ombrel
