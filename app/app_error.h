#pragma once

#include <string>
#include <utility>

namespace ombrel {

// The error record of the system's own code: one message text, shown as is.
struct AppError {
    std::string message;

    explicit AppError(std::string text) : message(std::move(text)) {}
    const std::string& what() const { return message; }
};

}  // namespace ombrel
