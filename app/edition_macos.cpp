// The macOS edition: osascript sets the picture, a launch agent starts the
// program at login, the system's launcher opens the website.
#include "app/edition.h"
#include "desktop/login_item_launchd.h"
#include "desktop/opener_launcher.h"
#include "desktop/setter_osascript.h"

namespace ombrel {

const Edition& desktop_edition() {
    static constexpr const char* kNoDesktopHelp = "请确认系统自带的 osascript 可用。";
    static const desktop::SetterMethod setters[] = {desktop::osascript_setter()};
    static const desktop::LoginItemMethod login_items[] = {desktop::launchd_login_item()};
    static const desktop::UrlOpenerMethod url_openers[] = {desktop::launcher_opener()};
    static const Edition edition{setters, login_items, url_openers, kNoDesktopHelp, NoticeReason::permission_refused};
    return edition;
}

}  // namespace ombrel
