#pragma once

// Text at the edge of the Windows API: UTF-8 <-> UTF-16 (the program's own text
// is UTF-8 everywhere; only the calls into Windows see wide strings), and the
// system's descriptions of its error codes.

#include <string>
#include <string_view>

#include "base/result.h"

namespace ombrel::platform {

// Ill-formed UTF-8 becomes U+FFFD.
std::wstring to_wide(std::string_view utf8);

// Unpaired surrogates become U+FFFD.
std::string from_wide(std::wstring_view utf16);

// A path as Windows writes it: "/" turned into "\", in UTF-16.
std::wstring to_native_path(std::string_view utf8_path);

// The system's description of a Windows error code (GetLastError(), an HRESULT
// or a WinHTTP code), without the line break Windows ends it with; the number
// when the system has no text for it.
std::string windows_error_text(unsigned long code);

// An error whose message is windows_error_text(code).
AppError windows_error(unsigned long code);

// windows_error(GetLastError()).
AppError last_windows_error();

}  // namespace ombrel::platform
