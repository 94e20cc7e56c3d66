// The Linux edition: the desktop picture through the running desktop's own
// interface, chosen per picture from the session's environment; an XDG autostart
// entry; xdg-open, else gio, for the website.
#include "app/edition.h"
#include "desktop/login_item_xdg.h"
#include "desktop/opener_gio.h"
#include "desktop/opener_xdg_open.h"
#include "desktop/setter_cinnamon.h"
#include "desktop/setter_feh.h"
#include "desktop/setter_gnome.h"
#include "desktop/setter_mate.h"
#include "desktop/setter_plasmashell.h"
#include "desktop/setter_swaymsg.h"
#include "desktop/setter_xfconf.h"
#include "desktop/setter_xwallpaper.h"

namespace ombrel {

const Edition& desktop_edition() {
    // Desktops named by XDG_CURRENT_DESKTOP first, then sway's IPC, then a bare X server.
    static const desktop::SetterMethod setters[] = {
        desktop::gnome_setter(),      desktop::cinnamon_setter(),    desktop::mate_setter(),
        desktop::xfconf_setter(),     desktop::plasmashell_setter(), desktop::swaymsg_setter(),
        desktop::xwallpaper_setter(), desktop::feh_setter(),
    };
    static const desktop::LoginItemMethod login_items[] = {desktop::xdg_autostart_login_item()};
    static const desktop::UrlOpenerMethod url_openers[] = {desktop::xdg_open_opener(), desktop::gio_opener()};
    static const Edition edition{setters, login_items, url_openers};
    return edition;
}

}  // namespace ombrel
