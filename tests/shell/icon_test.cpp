#include "shell/icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ombrel::shell {
namespace {

TEST(DoubleDensityDrawing, IsTheWholeDrawingAtTwiceTheSizeOrNone) {
    const std::vector<std::uint8_t> small(32 * 32 * 4), large(64 * 64 * 4), cut(64 * 64 * 4 - 1), other(48 * 48 * 4);
    const IconImage at_32{32, 32, small}, at_48{48, 48, other}, at_64{64, 64, large}, cut_64{64, 64, cut},
        wide{64, 32, large};
    struct Case {
        const char* what;
        std::vector<IconImage> sizes;
        const std::uint8_t* expected;  // the pixels of the drawing picked, or nullptr
    };
    const Case cases[] = {
        {"among other sizes", {at_32, at_48, at_64}, large.data()},
        {"none at twice the size", {at_32, at_48}, nullptr},
        {"twice the width only", {wide}, nullptr},
        {"short of bytes", {cut_64}, nullptr},
        {"no drawings at all", {}, nullptr},
    };
    for (const Case& c : cases) {
        const Icon icon{32, 32, small, c.sizes};
        const IconImage* picked = double_density_drawing(icon);
        EXPECT_EQ(picked == nullptr ? nullptr : picked->rgba.data(), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace ombrel::shell
