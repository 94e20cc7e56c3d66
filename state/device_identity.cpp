#include "state/device_identity.h"

#include <cstddef>

#include "base/log.h"
#include "base/utf8.h"
#include "platform/file_io.h"
#include "platform/host_system.h"
#include "state/data_directory.h"

namespace ombrel {

namespace {

// Without entropy no identity can be made; the program cannot go on.
[[noreturn]] void stop_without_entropy(const std::string& reason) {
    log::fatal(format_message("could not retrieve random bytes for uuid: {}", reason));
}

std::string new_identity() {
    std::array<std::uint8_t, 16> bytes{};
    if (auto filled = platform::fill_random_bytes(bytes); !filled) stop_without_entropy(filled.error());
    return format_uuid_v4(bytes);
}

// An identity is 36 characters; any text the user may put there fits.
constexpr std::size_t kIdentityFileLimitBytes = std::size_t{4} * 1024;

Result<std::string> read_identity(const std::string& path) {
    auto content = platform::read_small_file(path, kIdentityFileLimitBytes);
    if (!content) return content;
    if (!is_valid_utf8(content.value())) return make_error("stream did not contain valid UTF-8");
    return std::string(trim_unicode_whitespace(content.value()));
}

}  // namespace

std::string format_uuid_v4(std::array<std::uint8_t, 16> bytes) {
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(hex[bytes[i] >> 4]);
        text.push_back(hex[bytes[i] & 0x0F]);
    }
    return text;
}

Result<std::string> get_device_uuid(const DataDirectory& directory) {
    auto dir = get_app_dir(directory);
    if (!dir) return dir;
    const std::string path = join_path(dir.value(), kDeviceIdentityFileName);
    if (platform::path_exists(path)) return read_identity(path);

    std::string identity = new_identity();
    // Written whole or not at all: a half-written file would be read back, and
    // kept, as the identity.
    if (auto written = platform::replace_file_atomically(path, identity); !written) return written.error_record();
    LOG_INFO("Created new UUID: {}", identity);
    return identity;
}

}  // namespace ombrel
