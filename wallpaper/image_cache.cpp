#include "wallpaper/image_cache.h"

#include "platform/http_client.h"
#include "state/data_directory.h"
#include "wallpaper/picture_file.h"

namespace ombrel {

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

    PictureFileReceiver picture(path);
    auto status = platform::http_get_streamed(request, picture);
    if (!status) return status.error_record();
    return picture.finish();
}

}  // namespace ombrel
