// The Windows edition: the picture through IDesktopWallpaper (every monitor),
// else SystemParametersInfo; a value under the Run key; the shell's "open" for the website.
#include "app/edition.h"
#include "desktop/login_item_run_key.h"
#include "desktop/opener_shell_execute.h"
#include "desktop/setter_desktop_wallpaper.h"
#include "desktop/setter_system_parameters.h"

namespace ombrel {

const Edition& desktop_edition() {
    static constexpr const char* kNoDesktopHelp = "请确认 Windows 资源管理器（Explorer）正在运行。";
    static const desktop::SetterMethod setters[] = {desktop::desktop_wallpaper_setter(),
                                                    desktop::system_parameters_setter()};
    static const desktop::LoginItemMethod login_items[] = {desktop::run_key_login_item()};
    static const desktop::UrlOpenerMethod url_openers[] = {desktop::shell_execute_opener()};
    static const Edition edition{setters, login_items, url_openers, kNoDesktopHelp, NoticeReason::picture_refused};
    return edition;
}

}  // namespace ombrel
