#include <gtest/gtest.h>

#include <string>

#include "base/quote.h"
#include "base/utf8.h"

namespace ombrel {
namespace {

TEST(Utf8, AcceptsWellFormedAndRejectsWhatAStrictDecoderRejects) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xC3\xA9", true},               // U+00E9
        {"\xE2\x82\xAC", true},           // U+20AC
        {"\xF0\x9D\x84\x9E", true},       // U+1D11E
        {"\xF4\x8F\xBF\xBF", true},       // U+10FFFF, the last code point
        {"\xEF\xBB\xBF", true},           // U+FEFF
        {"f\x80", false},                 // stray continuation byte
        {"\xC0\xAF", false},              // overlong "/"
        {"\xC1\xBF", false},              // overlong
        {"\xE0\x80\xAF", false},          // overlong in three bytes
        {"\xF0\x80\x80\xAF", false},      // overlong in four bytes
        {"\xED\xA0\x80", false},          // U+D800, a surrogate
        {"\xED\xBF\xBF", false},          // U+DFFF, a surrogate
        {"\xF4\x90\x80\x80", false},      // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},  // five-byte form
        {"\xFF", false},
        {"ab\xC3", false},     // truncated at the end
        {"\xE2\x82x", false},  // truncated before an ASCII byte
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

TEST(Utf8, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    const Case cases[] = {
        {"ABC", "ABC"},
        {"", ""},
        {" \t\n\v\f\r", ""},
        {"ABC\n", "ABC"},
        {"  ABC  ", "ABC"},
        {"\xC2\x85"
         "ABC"
         "\xC2\xA0",
         "ABC"},  // U+0085, U+00A0
        {"\xE3\x80\x80"
         "ABC"
         "\xE3\x80\x80",
         "ABC"},  // U+3000
        {"\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8A"
         "x",
         "x"},                                                       // U+1680, U+2000, U+200A
        {"x\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F", "x"},  // U+2028, 2029, 202F, 205F
        {"A B\nC", "A B\nC"},                                        // inside the text is kept
        {"\xE2\x80\x8B"
         "x",
         "\xE2\x80\x8B"
         "x"},  // U+200B is not white space
        {"\xEF\xBB\xBF"
         "x",
         "\xEF\xBB\xBF"
         "x"},                       // nor is U+FEFF
        {" \xC3\xA9 ", "\xC3\xA9"},  // multi-byte character at both edges
    };
    for (const auto& c : cases)
        EXPECT_EQ(trim_unicode_whitespace(c.text), c.trimmed) << ::testing::PrintToString(c.text);
}

TEST(Utf8, QuotesBytesWithReadableEscapes) {
    EXPECT_EQ(quote_bytes("f\x80"), "\"f\\x80\"");
    EXPECT_EQ(quote_bytes("a\"b\\c\n\t\r\x01\xFF"), "\"a\\\"b\\\\c\\n\\t\\r\\x01\\xff\"");
    EXPECT_EQ(quote_bytes(""), "\"\"");
}

}  // namespace
}  // namespace ombrel
