#pragma once

#include <string>

#include "base/result.h"

namespace ombrel::platform {

// A Windows error code (GetLastError(), an HRESULT or a WinHTTP code) as the
// reader needs it: "error 5: Access is denied", the number first (in hexadecimal
// from 0x80000000 on), then the system's description without its line break and
// full stop. The number alone when the system has no text, or only one with
// placeholders for arguments.
std::string windows_error_text(unsigned long code);

// An error whose message is windows_error_text(code).
AppError windows_error(unsigned long code);

// windows_error(GetLastError()).
AppError last_windows_error();

// Whether `code` says that access was denied or a policy forbids the operation (also
// as an HRESULT): a refusal the user or an administrator can lift, not a fault.
bool is_refusal(unsigned long code);

}  // namespace ombrel::platform
