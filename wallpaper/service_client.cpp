#include "wallpaper/service_client.h"

#include "platform/http_client.h"
#include "state/device_identity.h"

namespace ombrel {

std::string_view feed_path(RefreshMode mode) { return mode == RefreshMode::china ? "/zh-cn/today" : "/today"; }

Result<WallpaperInfo> fetch_wallpaper_info(const PipelineConfig& config, RefreshMode mode) {
    if (mode == RefreshMode::none) return make_error("no picture feed selected");

    auto identity = get_device_uuid(config.data_directory);
    if (!identity) return identity.error_record();

    platform::HttpRequest request;
    request.url = config.service_base_url + std::string(feed_path(mode));
    request.headers = {{"client-version", std::string(kClientVersion)},
                       {"client-device-uuid", std::move(identity).value()}};
    request.max_body_bytes = kMaxServiceAnswerBytes;
    request.ca_file = config.ca_file;
    request.cancelled = config.cancelled;
    if (config.proxy_for) request.proxy = config.proxy_for(request.url);

    // The status is not looked at: any answer whose body is a conforming record is taken.
    auto response = platform::http_get(request);
    if (!response) return response.error_record();
    return decode_wallpaper_info(response.value().body);
}

}  // namespace ombrel
