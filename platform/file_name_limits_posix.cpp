#include "platform/file_name_limits.h"

namespace ombrel::platform {

std::optional<std::string> file_name_refusal(std::string_view) { return std::nullopt; }

}  // namespace ombrel::platform
