#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/result.h"
#include "state/data_directory.h"

namespace ombrel {

// Name of the identity file in the data directory.
inline constexpr const char* kDeviceIdentityFileName = "device_uuid.txt";

// Sets the version-4 and RFC 4122 variant bits on the random bytes and gives
// the 36-character lower-case hyphenated form.
std::string format_uuid_v4(std::array<std::uint8_t, 16> bytes);

// The installation's identity: the trimmed text of the identity file, which is
// created with a new random identity when missing. Looked up afresh on every call.
Result<std::string> get_device_uuid(const DataDirectory& directory);

}  // namespace ombrel
