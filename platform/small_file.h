#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace ombrel::platform {

// What reading a FIFO, a device or a socket under a file's name fails with.
inline constexpr std::string_view kNotARegularFile = "not a regular file";

// The whole content of a small file the program keeps for itself (settings,
// identity, a login entry), read only when it is a regular file of at most
// `max_bytes`. A symbolic link to such a file is read like the file. The name is
// opened without waiting (a FIFO with no writer, a device that blocks) and its
// type checked on the open descriptor, so a file swapped in between is checked
// too. A directory fails with the system's description of reading one, any
// other non-regular file with kNotARegularFile, a larger file with the
// system's description of a file too large; every other failure with the
// system's description of the error.
Result<std::string> read_small_file(const std::string& path, std::size_t max_bytes);

}  // namespace ombrel::platform
