#include <curl/curl.h>

#include "platform/network_failure.h"

namespace ombrel::platform {

bool means_no_network(long code) {
    switch (static_cast<CURLcode>(code)) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:          // refused, no route, unreachable network
        case CURLE_OPERATION_TIMEDOUT:       // connecting, the whole exchange or a stalled transfer
        case CURLE_SEND_ERROR:               // the connection reset while the request went out
        case CURLE_RECV_ERROR: return true;  // ... or while the answer came in
        default: return false;
    }
}

}  // namespace ombrel::platform
