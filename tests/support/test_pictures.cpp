#include "tests/support/test_pictures.h"

#include <array>
#include <cstdint>

namespace ombrel::testing {

namespace {

using namespace std::string_view_literals;

std::uint32_t crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string big_endian(std::uint32_t value, int bytes) {
    std::string out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

std::string png_chunk(std::string_view type, std::string_view data) {
    std::string typed(type);
    typed += data;
    return big_endian(static_cast<std::uint32_t>(data.size()), 4) + typed + big_endian(crc32(typed), 4);
}

std::string from_hex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

}  // namespace

std::string whole_png(std::string_view payload) {
    // Width 1, height 1, 8-bit grey; then the filter byte and the pixel, deflated.
    return std::string("\x89PNG\r\n\x1a\n"sv) + png_chunk("IHDR", "\0\0\0\1\0\0\0\1\x08\0\0\0\0"sv) +
           png_chunk("teSt", payload) + png_chunk("IDAT", from_hex("789c6368000000820081")) + png_chunk("IEND", "");
}

std::string whole_jpeg(std::string_view payload) {
    constexpr std::size_t kCommentBytes = 65533;
    std::string out = "\xFF\xD8";
    for (std::size_t at = 0; at < payload.size(); at += kCommentBytes) {
        const std::string_view piece = payload.substr(at, kCommentBytes);
        out += "\xFF\xFE" + big_endian(static_cast<std::uint32_t>(piece.size() + 2), 2);
        out += piece;
    }
    // A quantisation table of ones, one component, a DC and an AC table with one
    // 1-bit code each (difference 0, end of block), and the scan "00" padded with ones.
    out += from_hex("ffdb004300") + std::string(64, '\x01');
    out += from_hex("ffc0000b080008000801011100");
    out += from_hex(
        "ffc4001400"
        "01"
        "000000000000000000000000000000"
        "00");
    out += from_hex(
        "ffc4001410"
        "01"
        "000000000000000000000000000000"
        "00");
    out += from_hex(
        "ffda000801010000"
        "3f00"
        "3f");
    return out + "\xFF\xD9";
}

std::string hex_of(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

}  // namespace ombrel::testing
