/*
 * Pins how decode_utf8_lossy turns malformed UTF-8 into U+FFFD: valid sequences pass through
 * unchanged, while each maximal ill-formed subpart becomes exactly one replacement. A single table
 * drives the test, and R builds its expected strings.
 */
#include "base/lossy_utf8.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

const std::string R = "\xEF\xBF\xBD";

TEST(DecodeUtf8Lossy, ReplacesEachMaximalSubpart) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // In the "unicode table example" row, F1 80 80, E1 80 and C2 are cut-off sequences that give
    // one R each, whereas the stray 80, 80 and BF give one R per byte, six in all.
    const Case cases[] = {
        {"ascii and newline kept", "plain\n", "plain\n"},
        {"valid multibyte kept", "\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80", "\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
        {"lone continuation", "a\x80z", "a" + R + "z"},
        {"two continuations are two", "\x80\xBF", R + R},
        {"invalid lead bytes", "\xC0\xC1\xF5\xFF", R + R + R + R},
        {"overlong C0 AF is two", "\xC0\xAF", R + R},
        {"truncated three-byte is one", "\xE4\xB8", R},
        {"truncated then ascii", "\xE4\xB8z", R + "z"},
        {"truncated four-byte is one", "\xF0\x9F\x98", R},
        {"E0 overlong: first byte bad", "\xE0\x80\x80", R + R + R},
        {"surrogate ED A0 80 is three", "\xED\xA0\x80", R + R + R},
        {"past U+10FFFF F4 90 is each", "\xF4\x90\x80\x80", R + R + R + R},
        {"lead interrupted by lead", "\xE4\xC3\xA9", R + "\xC3\xA9"},
        {"unicode table example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + R + R + R + "b" + R + "c" + R + R + "d"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_utf8_lossy(c.input), c.expected) << c.name;
}

}  // namespace
}  // namespace ombrel
