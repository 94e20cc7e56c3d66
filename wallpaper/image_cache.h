#pragma once

#include <cstddef>
#include <string>

#include "base/result.h"
#include "wallpaper/file_name_rule.h"
#include "wallpaper/pipeline_config.h"

namespace ombrel {

// Largest picture accepted.
inline constexpr std::size_t kMaxPictureBytes = std::size_t{256} * 1024 * 1024;

// Full path of the picture in the data directory (created when missing).
Result<std::string> wallpaper_path(const DataDirectory& directory, const std::string& file_name);

// Downloads the URL (absolute http or https) and writes the body to `path`,
// replacing an existing file only once the whole picture is stored. An answer
// without a 2xx status or with a text Content-Type is refused before anything
// is written, one that is not a whole picture (whole_picture.h) once it is in;
// a write that fails part-way leaves no file behind and an older picture
// untouched. A picture stored is added to the record of stored pictures
// (picture_record.h). When the disk is full and older pictures this program
// stored can make room for the rest of it, the oldest of them are removed
// (free_picture_cache_room) and the download is tried once more; when they
// cannot, none is removed and the error of the kind no_space is returned.
Status download_image(const std::string& url, const std::string& path, const PipelineConfig& config = {});

}  // namespace ombrel
