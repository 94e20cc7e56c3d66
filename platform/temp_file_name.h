#pragma once

#include <string>
#include <string_view>

namespace ombrel::platform {

// A name for the temporary file of a replacement beside `target`, a new one at
// each call: ".<name>.tmp-<pid>-<n>", or "<temp_prefix><pid>-<n>" when a prefix
// is given, in the target's folder. `separators` are the characters that end a
// folder's name on this system.
std::string next_temp_name(const std::string& target, std::string_view temp_prefix, std::string_view separators);

}  // namespace ombrel::platform
