#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace ombrel {

// Prefix of the temporary name a picture is written under before it takes its
// own name. A file left under it by a killed process is never a whole picture.
inline constexpr std::string_view kPartialPicturePrefix = ".ombrel-download-";

// Stores the bytes as the file `path`, whole or not at all: they are written to
// a new file beside it, synced and renamed over the name, so a crash, a kill or
// a full disk part-way never leaves a truncated file under the picture's name
// (where the presence test would take it for the cached picture) and keeps an
// older picture under that name intact. An existing file keeps its permission
// bits; a new one gets 0666 before the umask; a symbolic link is followed as an
// in-place write would follow it. An entry that cannot be opened
// for writing (a directory, a name too long, no permission) fails as an
// in-place write would, before anything is created. Errors are the system's
// description.
Status store_picture(const std::string& path, std::string_view bytes);

}  // namespace ombrel
