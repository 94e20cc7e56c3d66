#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell/sni/pixmaps.h"

namespace ombrel::shell::sni {
namespace {

TEST(Pixmaps, EachDrawingBecomesArgbSmallestFirstOnceASize) {
    // 1x1 pixels: red, green, blue, alpha = 1, 2, 3, 4 and so on.
    const std::vector<std::uint8_t> one = {1, 2, 3, 4};
    const std::vector<std::uint8_t> two_a = {10, 20, 30, 40, 11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43};
    const std::vector<std::uint8_t> two_b(16, 9);
    const std::vector<std::uint8_t> broken = {1, 2, 3};  // not 4 bytes a pixel
    const IconImage sizes[] = {{2, 2, two_a}, {1, 1, one}, {3, 3, broken}};
    const Icon icon{2, 2, two_b, sizes};

    const auto pixmaps = pixmaps_from_icon(icon);
    ASSERT_EQ(pixmaps.size(), 2u);
    EXPECT_EQ(pixmaps[0].width, 1);
    EXPECT_EQ(pixmaps[0].argb, (std::vector<std::uint8_t>{4, 1, 2, 3}));
    EXPECT_EQ(pixmaps[1].width, 2);
    EXPECT_EQ(pixmaps[1].height, 2);
    // The drawing listed in `sizes` wins over the main picture of the same size.
    EXPECT_EQ(pixmaps[1].argb,
              (std::vector<std::uint8_t>{40, 10, 20, 30, 41, 11, 21, 31, 42, 12, 22, 32, 43, 13, 23, 33}));
}

TEST(Pixmaps, IconWithoutSizesGivesItsOnePictureAndAnEmptyIconNone) {
    const std::vector<std::uint8_t> one = {5, 6, 7, 8};
    EXPECT_EQ(pixmaps_from_icon(Icon{1, 1, one, {}}).size(), 1u);
    EXPECT_TRUE(pixmaps_from_icon(Icon{}).empty());
}

}  // namespace
}  // namespace ombrel::shell::sni
