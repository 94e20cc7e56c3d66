// The Linux edition: the desktop picture through the running desktop's own
// interface, chosen per picture from the session's environment; an XDG autostart
// entry; xdg-open, else gio, for the website.
#include "app/edition.h"
#include "desktop/login_item_xdg.h"
#include "desktop/opener_program.h"
#include "desktop/setter_gsettings.h"
#include "desktop/setter_plasmashell.h"
#include "desktop/setter_root_window.h"
#include "desktop/setter_swaymsg.h"
#include "desktop/setter_xfconf.h"

namespace ombrel {

const Edition& desktop_edition() {
    static constexpr const char* kNoDesktopHelp =
        "请在 GNOME、KDE Plasma、Xfce、Cinnamon、MATE 或 sway 中运行，或安装 xwallpaper 或 feh。";
    // Desktops named by XDG_CURRENT_DESKTOP first, then sway's IPC, then a bare X server.
    static const desktop::SetterMethod setters[] = {
        desktop::gsettings_setter(desktop::kGnomeBackground),
        desktop::gsettings_setter(desktop::kCinnamonBackground),
        desktop::gsettings_setter(desktop::kMateBackground),
        desktop::xfconf_setter(),
        desktop::plasmashell_setter(),
        desktop::swaymsg_setter(),
        desktop::root_window_setter(desktop::kXwallpaper),
        desktop::root_window_setter(desktop::kFeh),
    };
    static const desktop::LoginItemMethod login_items[] = {desktop::xdg_autostart_login_item()};
    static const desktop::UrlOpenerMethod url_openers[] = {desktop::program_opener(desktop::kXdgOpen),
                                                           desktop::program_opener(desktop::kGioOpen)};
    static const Edition edition{setters, login_items, url_openers, kNoDesktopHelp, NoticeReason::picture_refused};
    return edition;
}

}  // namespace ombrel
