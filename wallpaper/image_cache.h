#pragma once

#include <cstddef>
#include <string>

#include "base/result.h"
#include "wallpaper/pipeline_config.h"

namespace ombrel {

// Largest picture accepted.
inline constexpr std::size_t kMaxPictureBytes = std::size_t{256} * 1024 * 1024;

// Refuses a file name that is not one plain path component: empty, "." or "..",
// or holding "/" or NUL; and one that names the program's own files (the
// settings and identity files, compared as a case-insensitive file system
// would, and partial downloads). The error names the refused name.
Status check_file_name(const std::string& file_name);

// Full path of the picture in the data directory (created when missing).
Result<std::string> wallpaper_path(const std::string& file_name);

// Downloads the URL (absolute http or https) and writes the body to `path`,
// replacing an existing file only once the whole picture is stored. An answer
// without a 2xx status is refused before anything is written; a write that
// fails part-way leaves no file behind and an older picture untouched.
Status download_image(const std::string& url, const std::string& path, const PipelineConfig& config = {});

}  // namespace ombrel
