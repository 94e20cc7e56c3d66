#include "platform/error_text.h"

#include <cerrno>
#include <cstring>

namespace ombrel::platform {

namespace {
// strerror_r comes in two shapes: GNU returns the text (which may not be in the
// buffer), XSI returns a status and fills the buffer. Overloading on the return
// type picks the right reading for whichever one the C library declares.
[[maybe_unused]] const char* text_of(const char* gnu_text, const char*) { return gnu_text; }
[[maybe_unused]] const char* text_of(int /*xsi_status*/, const char* buffer) { return buffer; }
}  // namespace

std::string error_text(int errnum) {
    char buffer[256] = {};
    const char* text = text_of(::strerror_r(errnum, buffer, sizeof buffer), buffer);
    if (text == nullptr || text[0] == '\0') return "Unknown error " + std::to_string(errnum);
    return text;
}

AppError os_error(int errnum) {
    const bool no_space = errnum == ENOSPC || errnum == EDQUOT;
    return AppError(error_text(errnum), no_space ? ErrorKind::no_space : ErrorKind::failed);
}

}  // namespace ombrel::platform
