#pragma once

#include <string>

#include "base/result.h"

namespace ombrel::platform {

// The system's description of a Windows error code (GetLastError(), an HRESULT
// or a WinHTTP code), without the line break Windows ends it with; the number
// when the system has no text for it.
std::string windows_error_text(unsigned long code);

// An error whose message is windows_error_text(code).
AppError windows_error(unsigned long code);

// windows_error(GetLastError()).
AppError last_windows_error();

}  // namespace ombrel::platform
