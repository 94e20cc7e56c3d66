#include <windows.h>
#include <winhttp.h>

#include "platform/network_failure.h"

namespace ombrel::platform {

bool means_no_network(long code) {
    switch (static_cast<DWORD>(code)) {
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        case ERROR_WINHTTP_CANNOT_CONNECT:    // refused, no route, unreachable network
        case ERROR_WINHTTP_CONNECTION_ERROR:  // reset or closed under the request
        case ERROR_WINHTTP_TIMEOUT:
        // wine reports the socket's own errors (winerror.h) where Windows gives the codes above.
        case WSAETIMEDOUT:
        case WSAECONNREFUSED:
        case WSAECONNRESET:
        case WSAENETDOWN:
        case WSAENETUNREACH:
        case WSAEHOSTUNREACH: return true;
        default: return false;
    }
}

}  // namespace ombrel::platform
