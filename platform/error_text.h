#pragma once

#include <cstring>
#include <string>

#include "app/result.h"

namespace ombrel::platform {

namespace error_text_detail {
// strerror_r comes in two shapes: GNU returns the text (which may not be in the
// buffer), XSI returns a status and fills the buffer. Overloading on the return
// type picks the right reading for whichever one the C library declares.
[[maybe_unused]] inline const char* text_of(const char* gnu_text, const char*) { return gnu_text; }
[[maybe_unused]] inline const char* text_of(int /*xsi_status*/, const char* buffer) { return buffer; }
}  // namespace error_text_detail

// The system's description of an error number, as strerror gives it, but safe to
// call from several threads at once (strerror may share one buffer between them).
// Inline, so the shell, which links nothing beyond the log, can use it too.
inline std::string error_text(int errnum) {
    char buffer[256] = {};
    const char* text = error_text_detail::text_of(::strerror_r(errnum, buffer, sizeof buffer), buffer);
    if (text == nullptr || text[0] == '\0') return "Unknown error " + std::to_string(errnum);
    return text;
}

// An error whose message is the system's description of `errnum`, and nothing else.
inline AppError os_error(int errnum) { return make_error(error_text(errnum)); }

}  // namespace ombrel::platform
