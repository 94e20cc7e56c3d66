// The texts the Linux picture methods hand to other programs: file URIs, the
// JavaScript literal of the Plasma script and sway's path word.
#include <gtest/gtest.h>
#include <wordexp.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "desktop/file_uri.h"
#include "desktop/javascript_string.h"
#include "desktop/setter_swaymsg.h"
#include "platform/child_process.h"

namespace ombrel::desktop {
namespace {

TEST(JavascriptStringLiteral, EscapesWhatWouldEndOrBreakTheLiteral) {
    const struct {
        std::string text;
        std::string literal;
    } cases[] = {
        {"file:///home/me/pic.jpg", R"("file:///home/me/pic.jpg")"},
        {"", R"("")"},
        {"a\"b", R"("a\"b")"},
        {"a'b", R"("a'b")"},  // needs nothing inside double quotes
        {"a\\b\\", R"("a\\b\\")"},
        {"line\nbreak\r", R"("line\nbreak\r")"},
        {"tab\there\x01\x7f", R"("tab\u0009here\u0001\u007F")"},
        {"sep\xE2\x80\xA8para\xE2\x80\xA9", R"("sep\u2028para\u2029")"},
        {"\xE2\x80\xA7 \xE2\x80\xAA", "\"\xE2\x80\xA7 \xE2\x80\xAA\""},  // the neighbours stay as they are
        {"壁纸 </script>", "\"壁纸 </script>\""},
    };
    for (const auto& c : cases) {
        const std::string literal = javascript_string_literal(c.text);
        EXPECT_EQ(literal, c.literal) << c.text;
        // The literal is JSON too: decoding it gives the text back.
        EXPECT_EQ(nlohmann::json::parse(literal).get<std::string>(), c.text) << literal;
    }
}

TEST(FileUri, PercentEncodesEverythingOutsideAPathSegmentsCharacters) {
    const struct {
        std::string path;
        std::string uri;
    } cases[] = {
        {"/home/me/pic.jpg", "file:///home/me/pic.jpg"},
        {"/a b/100%/#x?y", "file:///a%20b/100%25/%23x%3Fy"},
        {"/q\"b\\c\nd", "file:///q%22b%5Cc%0Ad"},
        {"/keep/!$&'()*+,;=:@~-._", "file:///keep/!$&'()*+,;=:@~-._"},
        {"/壁纸/\xFF.jpg", "file:///%E5%A3%81%E7%BA%B8/%FF.jpg"},
    };
    std::vector<std::string> args = {"-c",
                                     "import sys\nfrom gi.repository import GLib\n"
                                     "for uri in sys.argv[1:]:\n"
                                     "    path, host = GLib.filename_from_uri(uri)\n"
                                     "    print(path.encode('utf-8', 'surrogateescape').hex())\n"};
    std::string expected_hex;
    for (const auto& c : cases) {
        EXPECT_EQ(file_uri(c.path), c.uri);
        args.push_back(file_uri(c.path));
        for (const unsigned char byte : c.path) {
            static constexpr char kHex[] = "0123456789abcdef";
            expected_hex += kHex[byte >> 4];
            expected_hex += kHex[byte & 0xF];
        }
        expected_hex += '\n';
    }
    // GLib, which reads GNOME's picture-uri, decodes each back to the very path.
    platform::ProcessOptions options;
    options.program = OMBREL_SYSTEM_PYTHON;
    options.args = args;
    options.stdout_to = platform::ChildStream::capture;
    options.stderr_to = platform::ChildStream::capture;
    const auto decoded = platform::run_process(options);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    ASSERT_TRUE(decoded.value().success()) << decoded.value().stderr_bytes;
    EXPECT_EQ(decoded.value().stdout_bytes, expected_hex);
}

// What sway does with the FILE word before swaybg gets it: it drops the outer
// double quotes, leaves backslashes in place, replaces `$name` unless a backslash
// precedes it, puts a backslash between two spaces and expands the rest with
// wordexp. The checks below hold the word to those rules and run the real wordexp.
std::string path_sway_reads(const std::string& word) {
    EXPECT_GE(word.size(), 2u);
    EXPECT_EQ(word.front(), '"');
    EXPECT_EQ(word.back(), '"');
    const std::string inner = word.substr(1, word.size() - 2);
    bool escaped = false;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (!escaped) {
            EXPECT_NE(c, '"') << "an unescaped double quote ends sway's string: " << word;
            EXPECT_NE(c, '$') << "an unescaped $ is a sway variable: " << word;
            EXPECT_NE(inner.compare(i, 2, "  "), 0) << "sway rewrites two spaces: " << word;
        }
        escaped = c == '\\' && !escaped;
    }
    wordexp_t expanded{};
    const int rc = ::wordexp(inner.c_str(), &expanded, WRDE_NOCMD | WRDE_UNDEF);
    EXPECT_EQ(rc, 0) << word;
    if (rc != 0) return {};
    std::string path = expanded.we_wordc == 1 ? expanded.we_wordv[0] : "<not one word>";
    ::wordfree(&expanded);
    return path;
}

TEST(SwayPathArgument, ReadsBackAsThePathThroughSwaysParsingAndWordexp) {
    EXPECT_EQ(sway_path_argument("/home/me/pic.jpg").value(), "\"'/home/me/pic.jpg'\"");
    EXPECT_EQ(sway_path_argument("/a b/o'k").value(), "\"'/a'\\ 'b/o'\\''k'\"");

    const std::string paths[] = {
        "/home/me/.ombrel-wallpaper-client/pic.jpg",
        "/home/John Smith/a  b   c.jpg",
        "/tmp/o'brien/\"quoted\".jpg",
        "/tmp/$HOME/$(reboot)/`id`/${x}.jpg",
        "/tmp/back\\slash\\",
        "/tmp/\\\"mixed'\\$\\",
        "/tmp/semi;comma,star*?[x]{a,b}~#&|<>().jpg",
        "/tmp/tab\tand\rcr.jpg",
        "/tmp/壁纸 ünïcode.jpg",
        " leading space",
    };
    for (const auto& path : paths) {
        const auto word = sway_path_argument(path);
        ASSERT_TRUE(word.ok()) << path;
        EXPECT_EQ(path_sway_reads(word.value()), path) << word.value();
    }

    const auto refused = sway_path_argument("/tmp/line\nbreak.jpg");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "sway cannot take a path with a line break");
}

}  // namespace
}  // namespace ombrel::desktop
