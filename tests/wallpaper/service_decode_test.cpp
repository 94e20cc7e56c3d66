#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "wallpaper/wallpaper_info.h"

namespace ombrel {
namespace {

TEST(ServiceDecodeTest, AcceptsBothFormsAndIgnoresExtraMembers) {
    struct Case {
        std::string body;
        WallpaperInfo expected;
    };
    const Case cases[] = {
        {R"({"file_name":"a.jpg","url":"https://p/a.jpg"})", {"a.jpg", "https://p/a.jpg"}},
        {R"({"url":"u","title":"t","date":[1,{"x":null}],"file_name":"f","n":2.5})", {"f", "u"}},
        {" \t\r\n{\"file_name\":\"f\",\"url\":\"u\"}\n ", {"f", "u"}},
        {R"({"file\u005fname":"a\"b\\c","url":"\u00e9\ud83d\ude00"})", {"a\"b\\c", "\xc3\xa9\xf0\x9f\x98\x80"}},
        {R"(["f.jpg","https://p/f.jpg"])", {"f.jpg", "https://p/f.jpg"}},
        // Values are taken as they stand: not trimmed, not judged as a name or URL.
        {R"({"file_name":"","url":" not a url "})", {"", " not a url "}},
        {R"({"file_name":"a\u0000b","url":"u"})", {std::string("a\0b", 3), "u"}},
    };
    for (const auto& c : cases) {
        auto decoded = decode_wallpaper_info(c.body);
        ASSERT_TRUE(decoded.ok()) << c.body << ": " << decoded.error();
        EXPECT_EQ(decoded.value(), c.expected) << c.body;
    }
}

TEST(ServiceDecodeTest, NamesTheRecordsOwnFaultsWithThePositionWhereReadingStopped) {
    struct Case {
        std::string body;
        std::string error;
    };
    const Case cases[] = {
        {"{}", "missing field `file_name` at line 1 column 2"},
        {R"({"url":"u"})", "missing field `file_name` at line 1 column 11"},
        {R"({"file_name":"a"})", "missing field `url` at line 1 column 17"},
        {"{\n  \"file_name\": \"a\",\n  \"x\": 5\n}", "missing field `url` at line 4 column 1"},
        {R"({"file_name":"a","url":"b","url":"c"})", "duplicate field `url` at line 1 column 32"},
        {R"({"file_name":"a","file_name":"b","url":"c"})", "duplicate field `file_name` at line 1 column 28"},
        {R"(["f"])", "invalid length 1, expected struct WallpaperInfo with 2 elements at line 1 column 5"},
        {"[]", "invalid length 0, expected struct WallpaperInfo with 2 elements at line 1 column 2"},
        {R"("x")", "invalid type: string \"x\", expected struct WallpaperInfo at line 1 column 3"},
        {"5", "invalid type: integer `5`, expected struct WallpaperInfo at line 1 column 1"},
        {"-7 ", "invalid type: integer `-7`, expected struct WallpaperInfo at line 1 column 2"},
        {"1.5", "invalid type: floating point `1.5`, expected struct WallpaperInfo at line 1 column 3"},
        {"true", "invalid type: boolean `true`, expected struct WallpaperInfo at line 1 column 4"},
        {"null", "invalid type: null, expected struct WallpaperInfo at line 1 column 4"},
        {R"({"file_name":"f","url":5})", "invalid type: integer `5`, expected a string at line 1 column 24"},
        {R"({"file_name":null,"url":"u"})", "invalid type: null, expected a string at line 1 column 17"},
        {R"({"file_name":"f","url":{}})", "invalid type: map, expected a string at line 1 column 24"},
        {R"(["f",["u"]])", "invalid type: sequence, expected a string at line 1 column 6"},
        {R"(["a","b","c"])",
         "array holds more than 2 elements, expected struct WallpaperInfo with 2 elements at line 1 column 12"},
    };
    for (const auto& c : cases) {
        auto decoded = decode_wallpaper_info(c.body);
        ASSERT_FALSE(decoded.ok()) << c.body;
        EXPECT_EQ(decoded.error(), c.error) << c.body;
    }
}

// A number is named in its shortest form, with ".0" on a whole number: the texts the
// decoder gave when it used std::to_chars, which Apple's library lacks before macOS 13.3.
TEST(ServiceDecodeTest, NamesAFloatingPointValueInItsShortestForm) {
    struct Case {
        std::string body;
        std::string error;
    };
    const Case cases[] = {
        {"1e300", "invalid type: floating point `1e+300`, expected struct WallpaperInfo at line 1 column 5"},
        {"-0.0", "invalid type: floating point `-0.0`, expected struct WallpaperInfo at line 1 column 4"},
        {"5e-324", "invalid type: floating point `5e-324`, expected struct WallpaperInfo at line 1 column 6"},
        {"  4.9406564584124654e-324 ",
         "invalid type: floating point `5e-324`, expected struct WallpaperInfo at line 1 column 25"},
        {"123456789.0",
         "invalid type: floating point `123456789.0`, expected struct WallpaperInfo at line 1 column 11"},
        {"0.1", "invalid type: floating point `0.1`, expected struct WallpaperInfo at line 1 column 3"},
        {"-1.7976931348623157e308",
         "invalid type: floating point `-1.7976931348623157e+308`, expected struct WallpaperInfo at line 1 column 23"},
        {R"(["a", 1e22])", "invalid type: floating point `1e+22`, expected a string at line 1 column 10"},
        {R"([100000.0, "u"])", "invalid type: floating point `1e+05`, expected a string at line 1 column 9"},
        {R"({"file_name":1E-7,"url":"u"})",
         "invalid type: floating point `1e-07`, expected a string at line 1 column 17"},
        {R"({"url":2.50,"file_name":"f"})",
         "invalid type: floating point `2.5`, expected a string at line 1 column 11"},
    };
    for (const auto& c : cases) {
        auto decoded = decode_wallpaper_info(c.body);
        ASSERT_FALSE(decoded.ok()) << c.body;
        EXPECT_EQ(decoded.error(), c.error) << c.body;
    }
}

TEST(ServiceDecodeTest, ReportsSyntaxFaultsWithTheReadersDescription) {
    struct Case {
        std::string body;
        std::string fragment;
    };
    const Case cases[] = {
        {"", "unexpected end of input"},
        {"   ", "unexpected end of input"},
        {R"({"file_name":"a","url":"b"} x)", "expected end of input"},
        {R"({"file_name":"a","url":"b"}{})", "expected end of input"},
        {R"({"file_name":"a",})", "syntax error"},
        {R"({'file_name':'a'})", "syntax error"},
    };
    for (const auto& c : cases) {
        auto decoded = decode_wallpaper_info(c.body);
        ASSERT_FALSE(decoded.ok()) << c.body;
        EXPECT_NE(decoded.error().find(c.fragment), std::string::npos) << c.body << ": " << decoded.error();
        EXPECT_EQ(decoded.error().find("[json.exception"), std::string::npos) << decoded.error();
    }
}

// The whole body is judged, not only the part before a NUL byte: no JSON text
// holds a raw NUL, wherever it stands.
TEST(ServiceDecodeTest, RefusesARawNulByteAnywhere) {
    using namespace std::string_literals;
    const std::string record = R"({"file_name":"a","url":"b"})";
    struct Case {
        std::string body;
        std::string error;
    };
    const Case cases[] = {
        {record + "\0 x"s, "unexpected NUL byte at line 1 column 28"},
        {record + "\0"s, "unexpected NUL byte at line 1 column 28"},
        {record + "\n \0"s, "unexpected NUL byte at line 2 column 2"},
        {R"({"file_name":)" + "\0"s + R"("a","url":"b"})", "unexpected NUL byte at line 1 column 14"},
        {R"({"file_name":"a","url":"b","n":5)" + "\0}"s, "unexpected NUL byte at line 1 column 33"},
        {R"(["a","b")" + "\0]"s, "unexpected NUL byte at line 1 column 9"},
        {"\0"s, "unexpected NUL byte at line 1 column 1"},
    };
    for (const auto& c : cases) {
        auto decoded = decode_wallpaper_info(c.body);
        ASSERT_FALSE(decoded.ok()) << ::testing::PrintToString(c.body);
        EXPECT_EQ(decoded.error(), c.error) << ::testing::PrintToString(c.body);
    }

    // Inside a string the reader names the control character itself, and a fault
    // before the NUL is reported as the fault it is.
    const auto in_string = decode_wallpaper_info(R"({"file_name":"a)" + "\0"s + R"(","url":"b"})");
    ASSERT_FALSE(in_string.ok());
    EXPECT_NE(in_string.error().find("control character U+0000"), std::string::npos) << in_string.error();
    const auto earlier = decode_wallpaper_info(R"({"url":5)" + "\0}"s);
    ASSERT_FALSE(earlier.ok());
    EXPECT_EQ(earlier.error(), "invalid type: integer `5`, expected a string at line 1 column 8");
}

TEST(ServiceDecodeTest, RefusesBodiesThatAreNotUtf8BeforeReadingJson) {
    for (const std::string& body : {std::string("\xff"), std::string("{\"file_name\":\"\xc3\x28\",\"url\":\"u\"}"),
                                    std::string("{\"file_name\":\"\xed\xa0\x80\",\"url\":\"u\"}"),
                                    std::string("{\"file_name\":\"\xc0\xaf\",\"url\":\"u\"}")}) {
        auto decoded = decode_wallpaper_info(body);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error(), "response body is not valid UTF-8");
    }
}

// The reader quotes the last bytes it read; a multi-byte character there must not
// be cut into bytes that reach the log as broken text.
TEST(ServiceDecodeTest, SyntaxErrorTextStaysValidUtf8WhenItQuotesAMultiByteCharacter) {
    for (const std::string& body : {std::string("\xd8\xb2"), std::string("{\"file_name\": \xe6\x97\xa5}")}) {
        auto decoded = decode_wallpaper_info(body);
        ASSERT_FALSE(decoded.ok());
        EXPECT_TRUE(is_valid_utf8(decoded.error())) << decoded.error();
    }
}

}  // namespace
}  // namespace ombrel
