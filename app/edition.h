#pragma once

#include "desktop/desktop_setter.h"
#include "desktop/login_item.h"
#include "desktop/url_opener.h"
#include "tray_app/user_notices.h"

namespace ombrel {

// The integration methods of this build's desktop edition, each table in the
// order its methods are tried. One edition file is linked into the program.
struct Edition {
    desktop::SetterTable setters;
    desktop::LoginItemTable login_items;
    desktop::UrlOpenerTable url_openers;
    // What the user can do when no setter applies, in Chinese, for the notice that says so.
    const char* no_desktop_help;
    // How a setter's refusal is told: where this system lets the user allow it, if it says.
    NoticeReason picture_refused_as;
};

const Edition& desktop_edition();

}  // namespace ombrel
