/*
 * Builds a table entry from a desktop record: the probe matches the running desktop, and the
 * action writes the picture to the record's keys.
 */
#include "desktop/setter_gsettings.h"

#include "base/format.h"
#include "desktop/file_uri.h"
#include "desktop/gsettings_tool.h"

namespace ombrel::desktop {

SetterMethod gsettings_setter(const GSettingsDesktop& desktop) {
    auto probe = [desktop] {
        if (read_desktop_environment().runs(desktop.desktop)) return Status{};
        return Status{make_unavailable(format_message("not a {} desktop", desktop.title))};
    };
    // The record is captured by value, so the method does not depend on the caller's reference
    // staying alive.
    auto set_picture = [desktop](const std::string& path) {
        const std::string value = desktop.form == PictureForm::file_uri ? file_uri(path) : path;
        std::vector<GSettingsString> values{{desktop.key, value, false}};
        if (desktop.dark_key != nullptr) values.push_back({desktop.dark_key, value, true});
        return set_picture_with_gsettings(desktop.schema, values);
    };
    return {probe, set_picture};
}

}  // namespace ombrel::desktop
