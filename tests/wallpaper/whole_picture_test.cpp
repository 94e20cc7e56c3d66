#include "wallpaper/whole_picture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_pictures.h"

namespace ombrel {
namespace {

using namespace std::string_literals;

// Small pictures written by real encoders, each in tests/wallpaper/pictures (see its README).
std::string fixture(const std::string& name) {
    std::ifstream file(std::string(OMBREL_TEST_PICTURES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::optional<std::string> judged(const std::string& bytes, std::size_t piece) {
    PictureStructure structure;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        structure.append(std::string_view(bytes).substr(at, piece));
    return why_not_a_picture(std::nullopt, structure);
}

std::string cut_to_a_third(const std::string& bytes) { return bytes.substr(0, bytes.size() / 3); }

const std::string kHtml = "<!DOCTYPE html><html><body>Please log in to continue</body></html>\n";

TEST(WholePictureTest, JudgesRealPicturesByTheirStructure) {
    const std::string kinds[] = {"baseline.jpg", "progressive.jpg", "picture.png",   "picture.gif", "animated.gif",
                                 "picture.bmp",  "picture.webp",    "lossless.webp", "alpha.webp",  "picture.heic"};
    for (const std::string& name : kinds) {
        const std::string whole = fixture(name);
        ASSERT_FALSE(whole.empty()) << name;
        // Every verdict is the same whatever pieces the body came in.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, whole.size()}) {
            EXPECT_EQ(judged(whole, piece), std::nullopt) << name << " in pieces of " << piece;
            EXPECT_NE(judged(cut_to_a_third(whole), piece), std::nullopt) << name << " cut to a third";
            EXPECT_NE(judged(whole.substr(0, whole.size() - 1), piece), std::nullopt)
                << name << " without its last byte";
        }
    }
}

TEST(WholePictureTest, BytesAfterAWholePictureAreAllowedAndBrokenStructuresAreNot) {
    const std::string jpeg = fixture("baseline.jpg");
    const std::string png = fixture("picture.png");
    const std::string motion_video =
        "\0\0\0\x18"
        "ftypmp42\0\0\0\0mp42isom\0\0\0\x08mdat"s;
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::string> problem;  // nothing: a whole picture
    };
    const Case cases[] = {
        {"JPEG with a phone's trailer", jpeg + "\0\0SEFHSEFT\x01\x02 Image_UTC_Data1700000000000"s, std::nullopt},
        {"JPEG padded with 0xFF", jpeg + std::string(4096, '\xFF'), std::nullopt},
        {"JPEG padded with zeros", jpeg + std::string(5000, '\0'), std::nullopt},
        {"motion photo: JPEG then its video", jpeg + motion_video, std::nullopt},
        {"progressive JPEG with a trailer", fixture("progressive.jpg") + "trailer", std::nullopt},
        {"PNG with bytes after IEND", png + "trailing bytes", std::nullopt},
        {"GIF with bytes after its trailer", fixture("picture.gif") + "\0\0", std::nullopt},
        {"WebP with bytes after its RIFF", fixture("picture.webp") + "XMP ", std::nullopt},
        {"the test service's JPEG", testing::whole_jpeg("odd \xff\xd9 bytes"), std::nullopt},
        {"the test service's PNG", testing::whole_png("odd bytes"), std::nullopt},
        {"BM then HTML", "BM" + kHtml,
         std::to_string(2 + kHtml.size()) + " bytes, a BMP whose structure breaks at byte 0"},
        {"PNG signature, HTML and an IEND", png.substr(0, 8) + kHtml + png.substr(png.size() - 12),
         std::to_string(8 + kHtml.size() + 12) + " bytes, a PNG whose structure breaks at byte 8"},
        // The HTML's first bytes read as a segment's length that runs past the end.
        {"JPEG start, HTML and an end marker", "\xFF\xD8\xFF\xE0"s + kHtml + "\xFF\xD9",
         std::to_string(6 + kHtml.size()) + " bytes, a JPEG without its end marker"},
        {"JPEG start then a comment of HTML", "\xFF\xD8\xFF\xFE\0\x10"s + kHtml + "\xFF\xD9",
         std::to_string(8 + kHtml.size()) + " bytes, a JPEG whose structure breaks at byte 20"},
        {"JPEG without a scan", "\xFF\xD8\xFF\xFE\0\x04hi\xFF\xD9"s,
         "10 bytes, a JPEG whose structure breaks at byte 9"},
        {"JPEG cut short", jpeg.substr(0, jpeg.size() - 2),
         std::to_string(jpeg.size() - 2) + " bytes, a JPEG without its end marker"},
        {"PNG cut short", png.substr(0, png.size() - 4),
         std::to_string(png.size() - 4) + " bytes, a PNG without its IEND chunk"},
        // A HEIC's boxes reach the end of the file.
        {"HEIC followed by other bytes", fixture("picture.heic") + "junk",
         std::to_string(fixture("picture.heic").size() + 4) + " bytes, an HEIC whose last box is cut short"},
        {"HTML", kHtml, std::to_string(kHtml.size()) + " bytes"},
        {"empty", "", "0 bytes"},
        {"RIFF of another kind", "RIFF\x10\0\0\0WAVEfmt "s, "16 bytes"},
        {"MP4",
         "\0\0\0\x18"
         "ftypisom\0\0\0\0"s,
         "16 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judged(c.bytes, c.bytes.size() + 1), c.problem) << c.what;
        EXPECT_EQ(judged(c.bytes, 1), c.problem) << c.what << ", a byte at a time";
    }
}

TEST(WholePictureTest, TheContentTypeLeadsTheDescription) {
    const std::string png = fixture("picture.png");
    PictureStructure whole;
    whole.append(png);
    EXPECT_EQ(why_not_a_picture("image/png", whole), std::nullopt);
    EXPECT_EQ(why_not_a_picture("application/octet-stream", whole), std::nullopt);
    // A login page, or a picture sent as text: not a picture whatever its bytes.
    EXPECT_EQ(why_not_a_picture("Text/HTML; charset=utf-8", whole),
              "text/html, " + std::to_string(png.size()) + " bytes");
    PictureStructure cut;
    cut.append(png.substr(0, 40));
    EXPECT_EQ(why_not_a_picture("image/png", cut), "image/png, 40 bytes, a PNG without its IEND chunk");
    PictureStructure one;
    one.append("\xff");
    EXPECT_EQ(why_not_a_picture("", one), "no Content-Type, 1 byte");
}

}  // namespace
}  // namespace ombrel
