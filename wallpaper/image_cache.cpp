#include "wallpaper/image_cache.h"

#include <string_view>

#include "base/format.h"
#include "base/quote.h"
#include "platform/http_client.h"
#include "state/data_directory.h"
#include "state/device_identity.h"
#include "state/settings_file.h"
#include "wallpaper/picture_file.h"

namespace ombrel {

namespace {

// ASCII letters fold to lower case, and U+017F (long s) to "s", as a
// case-insensitive file system (the default on macOS) folds them when it
// compares these two names.
std::string folded_for_compare(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\xC5' && i + 1 < name.size() && name[i + 1] == '\xBF') {
            out += 's';
            ++i;
        } else {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return out;
}

// A picture stored under the name of the settings or identity file would
// overwrite it (a picture body as identity breaks every later request), and one
// named like a partial download could be a leftover taken for a whole picture.
bool names_own_file(const std::string& file_name) {
    const std::string folded = folded_for_compare(file_name);
    return folded == kSettingsFileName || folded == kDeviceIdentityFileName ||
           folded.starts_with(kPartialPicturePrefix);
}

}  // namespace

Status check_file_name(const std::string& file_name) {
    const bool plain = !file_name.empty() && file_name != "." && file_name != ".." &&
                       file_name.find('/') == std::string::npos && file_name.find('\0') == std::string::npos;
    if (!plain)
        return make_error(format_message("refused wallpaper file name {}: it must be one plain path component",
                                         quote_bytes(file_name)));
    if (names_own_file(file_name))
        return make_error(format_message("refused wallpaper file name {}: it names one of the program's own files",
                                         quote_bytes(file_name)));
    return {};
}

Result<std::string> wallpaper_path(const std::string& file_name) {
    auto dir = get_app_dir();
    if (!dir) return make_error(dir.error());
    if (auto checked = check_file_name(file_name); !checked) return make_error(checked.error());
    return dir.value() + "/" + file_name;
}

Status download_image(const std::string& url, const std::string& path, const PipelineConfig& config) {
    platform::HttpRequest request;
    request.url = url;
    request.max_body_bytes = kMaxPictureBytes;
    request.ca_file = config.ca_file;
    // A large picture may take long on a slow line; only a stalled transfer is given up.
    request.total_time_limit_seconds = 0;

    PictureFileReceiver picture(path);
    auto status = platform::http_get_streamed(request, picture);
    if (!status) return make_error(status.error());
    return picture.finish();
}

}  // namespace ombrel
