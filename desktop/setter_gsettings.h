#pragma once

#include "desktop/desktop_environment.h"
#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

// How a desktop's key holds the picture.
enum class PictureForm { file_uri, plain_path };

// A desktop that keeps its picture in GSettings, set through the gsettings
// program. Applies when XDG_CURRENT_DESKTOP lists the desktop.
struct GSettingsDesktop {
    KnownDesktop desktop;
    const char* title;  // as in "not a {title} desktop"
    const char* schema;
    const char* key;
    const char* dark_key;  // set as well where the schema has it; nullptr when there is none
    PictureForm form;
};

// GNOME and the desktops that keep their picture in GNOME's settings (Unity,
// Budgie, Pantheon); picture-uri-dark exists from GNOME 42.
inline constexpr GSettingsDesktop kGnomeBackground{
    .desktop = KnownDesktop::gnome_family,
    .title = "GNOME-family",
    .schema = "org.gnome.desktop.background",
    .key = "picture-uri",
    .dark_key = "picture-uri-dark",
    .form = PictureForm::file_uri,
};
inline constexpr GSettingsDesktop kCinnamonBackground{
    .desktop = KnownDesktop::cinnamon,
    .title = "Cinnamon",
    .schema = "org.cinnamon.desktop.background",
    .key = "picture-uri",
    .dark_key = nullptr,
    .form = PictureForm::file_uri,
};
// MATE keeps a plain path, not a URI.
inline constexpr GSettingsDesktop kMateBackground{
    .desktop = KnownDesktop::mate,
    .title = "MATE",
    .schema = "org.mate.background",
    .key = "picture-filename",
    .dark_key = nullptr,
    .form = PictureForm::plain_path,
};

// The method-table entry for one of the desktops above.
SetterMethod gsettings_setter(const GSettingsDesktop& desktop);

}  // namespace ombrel::desktop
