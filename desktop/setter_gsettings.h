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
    KnownDesktop::gnome_family, "GNOME-family",       "org.gnome.desktop.background", "picture-uri",
    "picture-uri-dark",         PictureForm::file_uri};
inline constexpr GSettingsDesktop kCinnamonBackground{
    KnownDesktop::cinnamon, "Cinnamon", "org.cinnamon.desktop.background",
    "picture-uri",          nullptr,    PictureForm::file_uri};
inline constexpr GSettingsDesktop kMateBackground{KnownDesktop::mate, "MATE",  "org.mate.background",
                                                  "picture-filename", nullptr, PictureForm::plain_path};

// The method-table entry for one of the desktops above.
SetterMethod gsettings_setter(const GSettingsDesktop& desktop);

}  // namespace ombrel::desktop
