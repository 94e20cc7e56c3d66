#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/result.h"
#include "wallpaper/picture_file.h"
#include "wallpaper/picture_record.h"

namespace ombrel {

// Start of the names of the temporary files the program writes in the data
// directory before renaming them into place, each followed by "<pid>-<n>": a
// partial picture, and the settings and identity files, whose temporary files
// are ".<name>.tmp-" beside them, and the record of stored pictures.
inline constexpr std::array<std::string_view, 4> kTemporaryFilePrefixes = {
    kPartialPicturePrefix, ".config.json.tmp-", ".device_uuid.txt.tmp-", kPictureRecordTempPrefix};

// Refuses a file name that is not one plain path component: empty, "." or "..",
// or holding "/" or NUL; one holding another C0 control character or DEL (it
// would reach the log and the setter's script as it is); and one that names the
// program's own files (the settings and identity files, the record of stored pictures, compared as a
// case-insensitive file system would, and its temporary files). The error
// names the refused name.
Status check_file_name(const std::string& file_name);

}  // namespace ombrel
