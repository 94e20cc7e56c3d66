#include "tray_app/user_notices.h"

namespace ombrel {

namespace {

std::size_t index_of(NoticeReason reason) { return static_cast<std::size_t>(reason); }

// What to do comes first and short: some desktops show one line of the body.
std::string unsaved_choice_text(UnsavedChoice unsaved) {
    switch (unsaved) {
        case UnsavedChoice::picture_in_effect:
            return "请检查磁盘空间和数据文件夹的写入权限。所选壁纸现在已生效，但重新启动后不会保留：设置文件无法写入。";
        case UnsavedChoice::this_run_only:
            return "请检查磁盘空间和数据文件夹的写入权限。此次选择只在本次运行期间有效：设置文件无法写入。";
        case UnsavedChoice::no_home:
            return "请在已登录的用户会话中启动本程序。此次选择只在本次运行期间有效：找不到用户主文件夹（HOME），"
                   "设置文件无处保存。";
    }
    return {};
}

}  // namespace

shell::Notice notice_for(NoticeReason reason, const std::string& no_desktop_help, ErrorKind cause,
                         UnsavedChoice unsaved) {
    switch (reason) {
        case NoticeReason::permission_refused:
            return {"permission_refused", "无法设置桌面图片",
                    "请在系统设置的“自动化”中允许本应用控制“System Events”。"
                    "macOS 不允许本应用控制它，所以无法设置桌面图片：设置位于“系统设置 › 隐私与安全性 › 自动化”，"
                    "点按此通知即可前往。",
                    kAutomationSettingsUrl};
        case NoticeReason::picture_refused:
            return {"picture_refused", "无法设置桌面图片",
                    "请让管理员解除对更改桌面背景的限制。系统拒绝了本应用更改壁纸（策略、锁定的设置或权限不足），"
                    "原因详见日志。",
                    ""};
        case NoticeReason::no_desktop_method:
            return {"no_desktop_method", "无法设置桌面图片", "图片已下载，但本桌面不支持设置壁纸。" + no_desktop_help,
                    ""};
        case NoticeReason::choice_not_saved:
            return {"choice_not_saved", "无法保存壁纸选择", unsaved_choice_text(unsaved), ""};
        case NoticeReason::login_item_not_enabled:
            if (cause == ErrorKind::refused)
                return {"login_item_not_enabled", "无法开启开机自启动",
                        "开机自启动已在系统设置中关闭。请在“系统设置 › 通用 › 登录项”中允许本应用在后台运行。"
                        "点按此通知即可前往。",
                        "", true};
            return {"login_item_not_enabled", "无法开启开机自启动",
                    "登录时无法从本程序现在的位置启动它。请把程序移到固定的位置（macOS：“应用程序”文件夹），"
                    "重新打开后再开启；原因详见日志。",
                    ""};
        case NoticeReason::disk_full:
            return {"disk_full", "磁盘空间不足",
                    "请清理磁盘空间。今天的壁纸无法保存：磁盘已满，而本应用只会删除它自己下载的旧壁纸，"
                    "这些不足以腾出空间。",
                    ""};
    }
    return {};
}

void UserNotices::raise(NoticeReason reason, ErrorKind cause) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (told_[index_of(reason)]) return;
        told_[index_of(reason)] = true;
    }
    UnsavedChoice unsaved;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        unsaved = unsaved_;
    }
    backend_.show_notice(notice_for(reason, no_desktop_help_, cause, unsaved));
}

void UserNotices::choice_not_saved(UnsavedChoice unsaved) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        unsaved_ = unsaved;
    }
    raise(NoticeReason::choice_not_saved);
}

void UserNotices::clear(NoticeReason reason) {
    const std::lock_guard<std::mutex> lock(mutex_);
    told_[index_of(reason)] = false;
}

void UserNotices::picture_outcome(const Status& set) {
    if (set.unavailable()) {
        raise(NoticeReason::no_desktop_method);
        return;
    }
    // Any other answer came from a method that applies here.
    clear(NoticeReason::no_desktop_method);
    if (set.ok())
        clear(picture_refused_as_);
    else if (set.error_kind() == ErrorKind::refused)
        raise(picture_refused_as_);
}

void UserNotices::storage_outcome(const Status& stored) {
    if (stored.ok())
        clear(NoticeReason::disk_full);
    else if (stored.error_kind() == ErrorKind::no_space)
        raise(NoticeReason::disk_full);
}

}  // namespace ombrel
