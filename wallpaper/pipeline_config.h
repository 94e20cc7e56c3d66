#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "platform/http_proxy.h"
#include "state/data_directory.h"
#include "wallpaper/picture_cache_limit.h"

namespace ombrel {

// Makes the stored picture at `path` the picture of every desktop.
using DesktopPictureSetter = std::function<Status(const std::string& path)>;

// Where the pipeline talks to and how it hands a picture to the desktop. The
// application fills it in at start; tests point the same code at a local service.
struct PipelineConfig {
    std::string service_base_url;  // origin without a trailing slash
    // Where the identity and the pictures are kept.
    DataDirectory data_directory{make_error("no data directory given")};
    std::string ca_file;  // extra trusted CA bundle (tests); empty: the platform's trust store
    DesktopPictureSetter set_wallpaper;
    // Most bytes the pictures in the data directory may take together; older ones go beyond it.
    std::uintmax_t picture_cache_limit_bytes = kPictureCacheLimitBytes;
    // Told how each try at storing a downloaded picture ended (an error of the kind no_space: the
    // disk is full and no old picture could make room); unset: nobody is told.
    std::function<void(const Status& stored)> storage_outcome;
    // Asked while a request runs; true abandons it. Set per update by the updater.
    std::function<bool()> cancelled;
    // The proxy of a request to a URL, asked before each request; unset, or nullopt
    // from it: the HTTP client's default.
    std::function<std::optional<platform::HttpProxy>(const std::string& url)> proxy_for;
};

}  // namespace ombrel
