#include <cerrno>
#include <cstring>
#include <string>

#include "platform/error_text.h"

namespace ombrel::platform {

std::string error_text(int errnum) {
    char buffer[256] = {};
    if (::strerror_s(buffer, sizeof buffer, errnum) != 0 || buffer[0] == '\0')
        return "Unknown error " + std::to_string(errnum);
    return buffer;
}

AppError os_error(int errnum) {
    return AppError(error_text(errnum), errnum == ENOSPC ? ErrorKind::no_space : ErrorKind::failed);
}

}  // namespace ombrel::platform
