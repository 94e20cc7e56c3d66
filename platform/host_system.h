#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

// What the host system hands every program: its user's home and cryptographic randomness.
namespace ombrel::platform {

// HOME when it is an absolute path, else the current user's home from the user database.
Result<std::string> user_home_directory();

// The folder that holds the program's data directory: HOME exactly as the
// environment gives it (an error when it is unset or not UTF-8); on Windows the
// user's profile folder.
Result<std::string> data_home_directory();

// Fills the buffer from the operating system's cryptographic entropy source.
// Fails with the system's description of the error.
Status fill_random_bytes(std::span<std::uint8_t> out);

}  // namespace ombrel::platform
