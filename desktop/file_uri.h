#pragma once

#include <string>
#include <string_view>

namespace ombrel::desktop {

// The file:// URI of an absolute path: every byte outside RFC 3986's unreserved
// characters, sub-delimiters, ":", "@" and "/" is percent-encoded (upper-case
// hex), so the URI is plain ASCII and decodes back to exactly the path's bytes.
std::string file_uri(std::string_view path);

}  // namespace ombrel::desktop
