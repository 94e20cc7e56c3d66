#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/result.h"

namespace ombrel::platform {

// Fills the buffer from the operating system's cryptographic entropy source.
// Fails with the system's description of the error.
Status fill_random_bytes(std::span<std::uint8_t> out);

}  // namespace ombrel::platform
