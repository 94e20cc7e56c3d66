#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrel::platform {

// Why this system's file names cannot take `name` as one plain name in a folder,
// beyond what every system refuses ("/", NUL, "." and ".."); nothing when it can.
// POSIX takes every other name. Windows also splits paths at "\", reads "C:" as a
// drive and "name:stream" as a stream, drops a trailing dot or blank, opens a
// device for names like "NUL" or "COM1.jpg", and may take "NAME~1.EXT" as the
// short name of another file.
std::optional<std::string> file_name_refusal(std::string_view name);

}  // namespace ombrel::platform
