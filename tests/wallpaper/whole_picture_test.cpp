#include "wallpaper/whole_picture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/test_pictures.h"

namespace ombrel {
namespace {

using namespace std::string_literals;

PictureEnds ends_of(const std::string& bytes) {
    PictureEndsCollector collector;
    collector.append(bytes);
    return collector.ends();
}

TEST(WholePictureTest, JudgesByTheSignatureTheEndAndTheContentType) {
    const std::string png = testing::whole_png("odd \xff\xd9 bytes");
    const std::string jpeg = testing::whole_jpeg("odd bytes");
    const std::string heic =
        "\0\0\0\x18"
        "ftypheic\0\0\0\0mif1heic"s;
    struct Case {
        const char* what;
        std::string bytes;
        std::string content_type;
        std::optional<std::string> problem;  // nothing: a whole picture
    };
    const Case cases[] = {
        {"PNG", png, "image/png", std::nullopt},
        {"JPEG", jpeg, "", std::nullopt},
        {"JPEG padded with zeros", jpeg + std::string(5000, '\0'), "image/jpeg", std::nullopt},
        {"JPEG with a wrong type", jpeg, "application/octet-stream", std::nullopt},
        {"GIF", "GIF89a\x01\0\x01\0"s, "image/gif", std::nullopt},
        {"BMP", "BM" + std::string(60, '\0'), "image/bmp", std::nullopt},
        {"WebP", "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp", std::nullopt},
        {"HEIC", heic, "image/heic", std::nullopt},
        {"login page", "<html>log in</html>", "Text/HTML; charset=utf-8", "text/html, 19 bytes"},
        {"picture sent as text", png, "text/plain", "text/plain, " + std::to_string(png.size()) + " bytes"},
        {"empty", "", "image/jpeg", "image/jpeg, 0 bytes"},
        {"one byte", "\xff", "", "no Content-Type, 1 byte"},
        {"JPEG cut short", jpeg.substr(0, jpeg.size() - 1), "image/jpeg",
         "image/jpeg, " + std::to_string(jpeg.size() - 1) + " bytes, a JPEG without its end marker"},
        {"PNG cut short", png.substr(0, png.size() - 4), "image/png",
         "image/png, " + std::to_string(png.size() - 4) + " bytes, a PNG without its IEND chunk"},
        {"JPEG followed by other bytes", jpeg + "junk", "image/jpeg",
         "image/jpeg, " + std::to_string(jpeg.size() + 4) + " bytes, a JPEG without its end marker"},
        {"BMP too short for its header", "BM\0\0"s, "image/bmp", "image/bmp, 4 bytes"},
        {"RIFF of another kind", "RIFF\x10\0\0\0WAVEfmt "s, "", "no Content-Type, 16 bytes"},
        {"MP4",
         "\0\0\0\x18"
         "ftypisom\0\0\0\0"s,
         "video/mp4", "video/mp4, 16 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(why_not_a_picture(c.content_type, ends_of(c.bytes)), c.problem) << c.what;
    }
    // A stored file has no Content-Type: its description starts with its size.
    EXPECT_EQ(why_not_a_picture(std::nullopt, ends_of("<html>")), "6 bytes");
    EXPECT_EQ(why_not_a_picture(std::nullopt, ends_of(png)), std::nullopt);
}

// The ends of a body are the same whatever pieces it came in.
TEST(WholePictureTest, TheEndsOfABodyDoNotDependOnItsPieces) {
    std::string body(3 * kPictureTailBytes + 11, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 % 251);
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{5}, std::size_t{4096}, kPictureTailBytes, kPictureTailBytes + 1, body.size()}) {
        PictureEndsCollector collector;
        for (std::size_t at = 0; at < body.size(); at += piece)
            collector.append(std::string_view(body).substr(at, piece));
        const PictureEnds ends = collector.ends();
        EXPECT_EQ(ends.size, body.size()) << piece;
        EXPECT_EQ(ends.head, body.substr(0, kPictureHeadBytes)) << piece;
        EXPECT_TRUE(ends.tail == body.substr(body.size() - kPictureTailBytes)) << piece;
    }
}

}  // namespace
}  // namespace ombrel
