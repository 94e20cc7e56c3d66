#include "wallpaper/image_cache.h"

#include "base/log.h"
#include "platform/http_client.h"
#include "state/data_directory.h"
#include "wallpaper/picture_cache_limit.h"
#include "wallpaper/picture_file.h"
#include "wallpaper/picture_record.h"

namespace ombrel {

namespace {

// Room asked for beyond what a cut-off download says is missing: the file
// system's blocks, and the piece whose write failed.
constexpr std::uintmax_t kRoomSlackBytes = std::uintmax_t{64} * 1024;

struct Attempt {
    Status result;
    std::optional<std::size_t> announced_bytes;
    std::uintmax_t received_bytes = 0;
};

Attempt download_once(const platform::HttpRequest& request, const std::string& path) {
    PictureFileReceiver picture(path);
    auto status = platform::http_get_streamed(request, picture);
    if (!status) return {status.error_record(), picture.announced_bytes(), picture.received_bytes()};
    return {picture.finish(), picture.announced_bytes(), picture.received_bytes()};
}

}  // namespace

Result<std::string> wallpaper_path(const DataDirectory& directory, const std::string& file_name) {
    auto dir = get_app_dir(directory);
    if (!dir) return dir.error_record();
    if (auto checked = check_file_name(file_name); !checked) return checked.error_record();
    return dir.value() + "/" + file_name;
}

Status download_image(const std::string& url, const std::string& path, const PipelineConfig& config) {
    platform::HttpRequest request;
    request.url = url;
    request.max_body_bytes = kMaxPictureBytes;
    request.ca_file = config.ca_file;
    request.cancelled = config.cancelled;
    if (config.proxy_for) request.proxy = config.proxy_for(request.url);
    // A large picture may take long on a slow line; only a stalled transfer is given up.
    request.total_time_limit_seconds = 0;

    const std::size_t slash = path.rfind('/');
    const std::string dir = path.substr(0, slash == std::string::npos ? 0 : slash);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    Attempt first = download_once(request, path);
    if (first.result) record_stored_picture(dir, name);
    if (first.result || first.result.error_kind() != ErrorKind::no_space) return first.result;

    // Older pictures would go once this one is set anyway; without room it never will be.
    // What arrived before the disk filled up had room: the rest of the picture is what is missing.
    std::optional<std::uintmax_t> needed;
    if (first.announced_bytes)
        needed = (*first.announced_bytes > first.received_bytes ? *first.announced_bytes - first.received_bytes : 0) +
                 kRoomSlackBytes;
    if (!picture_cache_can_free(dir, name, needed)) {
        LOG_WARN("No room for wallpaper {}: {}; no old wallpaper this program stored can make room", name,
                 first.result.error());
        return first.result;
    }
    LOG_WARN("No room for wallpaper {}: {}; removing old wallpapers and trying once more", name, first.result.error());
    if (free_picture_cache_room(dir, name, needed) == 0) return first.result;
    Status second = download_once(request, path).result;
    if (second) record_stored_picture(dir, name);
    return second;
}

}  // namespace ombrel
