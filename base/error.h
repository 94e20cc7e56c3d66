#pragma once

#include <string>
#include <utility>

namespace ombrel {

// Whether an error is worth reporting, or only says that one way of doing
// something does not apply here, so the caller may try the next way.
enum class ErrorKind {
    failed,       // this went wrong: report it
    unavailable,  // this method does not apply here (its program or desktop is absent)
    refused,      // the system refused permission: only the user can change that
    cancelled,    // a newer choice made this work pointless: nothing to report
    no_network,   // the service could not be reached (no route, name, connection; a time-out): reported,
                  // and worth another try once the network is back
    no_space,     // the disk (or the user's quota) is full: freeing room may let it succeed
    proxy,        // the proxy could not be used (its address, its name, its answer, its password): reported;
                  // the network may well be there, so not no_network
};

// The error record of the system's own code: one message text, shown as is.
struct AppError {
    std::string message;
    ErrorKind kind = ErrorKind::failed;

    explicit AppError(std::string text, ErrorKind error_kind = ErrorKind::failed)
        : message(std::move(text)), kind(error_kind) {}
    const std::string& what() const { return message; }
};

}  // namespace ombrel
