#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrel::desktop {

// The path of the executable file `name` on the executable search path, looked
// up as the process runner does it: each PATH entry in turn (an empty one is the
// current directory), a regular file with execute permission. A name with a "/"
// is taken as it is. nullopt when there is none.
std::optional<std::string> find_program(std::string_view name);

}  // namespace ombrel::desktop
