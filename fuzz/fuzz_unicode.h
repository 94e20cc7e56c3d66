#pragma once

// A reference reading of UTF-8 for the fuzz targets, written from the table of
// well-formed byte sequences rather than by decoding bits, so it can be set
// against the product's own decoder.

#include <cstddef>
#include <string_view>
#include <vector>

namespace ombrel::fuzz {

struct DecodedChar {
    char32_t code;
    std::size_t offset;  // of its first byte
    std::size_t length;  // in bytes
};

// Fills `out` and returns true when every byte belongs to a well-formed sequence.
inline bool decode_utf8_reference(std::string_view text, std::vector<DecodedChar>& out) {
    struct Range {
        unsigned char low, high;
    };
    // Lead byte range, then the allowed range of each following byte.
    struct Form {
        Range lead;
        int trailing;
        Range second;
    };
    static constexpr Form forms[] = {
        {{0x00, 0x7F}, 0, {0, 0}},       {{0xC2, 0xDF}, 1, {0x80, 0xBF}}, {{0xE0, 0xE0}, 2, {0xA0, 0xBF}},
        {{0xE1, 0xEC}, 2, {0x80, 0xBF}}, {{0xED, 0xED}, 2, {0x80, 0x9F}}, {{0xEE, 0xEF}, 2, {0x80, 0xBF}},
        {{0xF0, 0xF0}, 3, {0x90, 0xBF}}, {{0xF1, 0xF3}, 3, {0x80, 0xBF}}, {{0xF4, 0xF4}, 3, {0x80, 0x8F}},
    };
    out.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        const Form* form = nullptr;
        for (const auto& candidate : forms)
            if (lead >= candidate.lead.low && lead <= candidate.lead.high) form = &candidate;
        if (form == nullptr) return false;
        const std::size_t length = 1 + static_cast<std::size_t>(form->trailing);
        if (text.size() - pos < length) return false;
        char32_t code = form->trailing == 0 ? lead : lead & (0xFF >> (form->trailing + 2));
        for (std::size_t i = 1; i < length; ++i) {
            const auto byte = static_cast<unsigned char>(text[pos + i]);
            const Range allowed = i == 1 ? form->second : Range{0x80, 0xBF};
            if (byte < allowed.low || byte > allowed.high) return false;
            code = (code << 6) | (byte & 0x3F);
        }
        out.push_back({code, pos, length});
        pos += length;
    }
    return true;
}

// The Unicode White_Space property (PropList.txt).
inline bool is_white_space_reference(char32_t c) {
    static constexpr char32_t singles[] = {0x20, 0x85, 0xA0, 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    if ((c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200A)) return true;
    for (const char32_t single : singles)
        if (c == single) return true;
    return false;
}

// XML 1.0's Char production.
inline bool is_xml_char_reference(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace ombrel::fuzz
