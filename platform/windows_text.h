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

// A Windows error code (GetLastError(), an HRESULT or a WinHTTP code) as the
// reader needs it: "error 5: Access is denied", the number first (in hexadecimal
// from 0x80000000 on), then the system's description without its line break and
// full stop. The number alone when the system has no text, or only one with
// placeholders for arguments.
std::string windows_error_text(unsigned long code);

// An error whose message is windows_error_text(code); a full disk
// (ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL) is of the kind no_space.
AppError windows_error(unsigned long code);

// windows_error(GetLastError()).
AppError last_windows_error();

// Whether `code` says that access was denied or a policy forbids the operation (also
// as an HRESULT): a refusal the user or an administrator can lift, not a fault.
bool is_refusal(unsigned long code);

// Whether `code` says that access was denied or a policy forbids the operation (also
// as an HRESULT): a refusal the user or an administrator can lift, not a fault.
bool is_refusal(unsigned long code);

}  // namespace ombrel::platform
