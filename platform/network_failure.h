#pragma once

#include <string>

#include "base/result.h"

namespace ombrel::platform {

// Whether a transfer that failed with `code` never reached the server for want of a
// network: the name not resolved, no route, the connection refused or reset, a time-out.
// An HTTP status, a bad answer, a refused certificate or a local fault is not this.
// `code` is a CURLcode where libcurl is the HTTP client, a WinHTTP or Winsock error
// code on Windows. Only the HTTP clients ask; everyone else reads the error's kind.
bool means_no_network(long code);

// The error of a transfer that failed with `code`, of the kind no_network when it means that.
inline AppError transfer_failure(std::string text, long code) {
    return means_no_network(code) ? make_no_network(std::move(text)) : make_error(std::move(text));
}

}  // namespace ombrel::platform
