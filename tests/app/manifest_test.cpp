#include "app/manifest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_env.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

const fs::path kRepoRoot = fs::path(OMBREL_TEST_SUPPORT_DIR).parent_path().parent_path();

TEST(Manifest, IdentityComesFromTheBuild) {
    EXPECT_EQ(manifest::PRODUCT_NAME, "Ombrel Wallpaper");
    EXPECT_EQ(manifest::VERSION, "0.3.0");
    EXPECT_EQ(manifest::IDENTIFIER, "com.tarnwick.ombrel.app");
}

TEST(Manifest, TrayIconIs32x32RgbaWithEveryTraySize) {
    const shell::Icon icon = manifest::tray_icon();
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    ASSERT_EQ(icon.rgba.size(), 4096u);
    // Rounded corners are transparent and the middle is opaque: the picture was really drawn.
    EXPECT_EQ(icon.rgba[3], 0);
    EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4 + 3], 255);

    ASSERT_EQ(icon.sizes.size(), 6u);
    int previous = 0;
    for (const auto& size : icon.sizes) {
        EXPECT_GT(size.width, previous) << "smallest first";
        previous = size.width;
        EXPECT_EQ(size.rgba.size(), static_cast<std::size_t>(size.width) * size.height * 4);
    }
    EXPECT_EQ(icon.sizes[3].rgba.data(), icon.rgba.data()) << "the 32x32 drawing is the icon itself";
}

TEST(Manifest, IconFilesExistAndMatchTheGenerator) {
    testing::TempDir out;
    const std::string command = std::string(OMBREL_PYTHON) + " '" + (kRepoRoot / "tools/make_icons.py").string() +
                                "' --out '" + out.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    int compared = 0;
    for (const auto& entry : fs::directory_iterator(out.path() / "icons")) {
        const auto file = fs::path("icons") / entry.path().filename();
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(fs::exists(kRepoRoot / file));
        EXPECT_TRUE(testing::read_file(kRepoRoot / file) == testing::read_file(entry.path()))
            << "regenerate with tools/make_icons.py";
        ++compared;
    }
    EXPECT_EQ(compared, 11) << "5 packaging files and 6 tray sizes";
}

}  // namespace
}  // namespace ombrel
