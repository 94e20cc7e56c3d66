#include "base/lossy_utf8.h"

namespace ombrel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct ByteRange {
    unsigned char low;
    unsigned char high;
};

// Number of continuation bytes after a lead byte, and the range allowed for the
// first of them (which rules out overlongs, surrogates and values past U+10FFFF).
// Zero for a byte that cannot start a sequence.
int continuation_count(unsigned char lead, ByteRange& first) {
    first = {0x80, 0xBF};
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead == 0xE0) {
        first = {0xA0, 0xBF};
        return 2;
    }
    if (lead == 0xED) {
        first = {0x80, 0x9F};
        return 2;
    }
    if (lead >= 0xE1 && lead <= 0xEF) return 2;
    if (lead == 0xF0) {
        first = {0x90, 0xBF};
        return 3;
    }
    if (lead == 0xF4) {
        first = {0x80, 0x8F};
        return 3;
    }
    if (lead >= 0xF1 && lead <= 0xF3) return 3;
    return 0;
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        ByteRange allowed;
        const int needed = continuation_count(lead, allowed);
        size_t end = i + 1;
        int seen = 0;
        while (seen < needed && end < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[end]);
            if (next < allowed.low || next > allowed.high) break;
            allowed = {0x80, 0xBF};
            ++end;
            ++seen;
        }
        if (needed > 0 && seen == needed)
            out.append(bytes.substr(i, end - i));
        else
            out.append(kReplacement);  // the failing byte, if any, starts the next round
        i = end;
    }
    return out;
}

}  // namespace ombrel
