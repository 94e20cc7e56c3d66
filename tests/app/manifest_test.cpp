#include "app/manifest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/default_icon.h"
#include "tests/support/test_env.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

const fs::path kRepoRoot = fs::path(OMBREL_TEST_SUPPORT_DIR).parent_path().parent_path();

TEST(Manifest, ContextHoldsIdentityOneHiddenWindowAndNoPages) {
    const shell::Context context = build_app_context();
    EXPECT_EQ(context.product_name, "Ombrel Wallpaper");
    EXPECT_EQ(context.version, "0.3.0");
    EXPECT_EQ(context.identifier, "com.tarnwick.ombrel.app");
    EXPECT_TRUE(context.pages.empty());

    ASSERT_EQ(context.windows.size(), 1u);
    const auto& window = context.windows[0];
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.url, "index.html");
    EXPECT_EQ(window.width, 0);
    EXPECT_EQ(window.height, 0);
    EXPECT_FALSE(window.visible);
    EXPECT_TRUE(window.transparent);
    EXPECT_FALSE(window.decorations);
    EXPECT_TRUE(window.skip_taskbar);
}

TEST(Manifest, DefaultWindowIconIs32x32Rgba) {
    const shell::Icon icon = build_app_context().default_window_icon;
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    ASSERT_EQ(icon.rgba.size(), 4096u);
    // Rounded corners are transparent and the middle is opaque: the picture was really drawn.
    EXPECT_EQ(icon.rgba[3], 0);
    EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4 + 3], 255);
}

TEST(Manifest, IconFilesExistAndMatchTheGenerator) {
    testing::TempDir out;
    const std::string command = std::string(OMBREL_PYTHON) + " '" + (kRepoRoot / "tools/make_icons.py").string() +
                                "' --out '" + out.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::vector<std::string> files(std::begin(manifest::ICON_FILES), std::end(manifest::ICON_FILES));
    files.push_back("app/default_icon.cpp");
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::exists(kRepoRoot / file));
        EXPECT_TRUE(testing::read_file(kRepoRoot / file) == testing::read_file(out.path() / file))
            << "regenerate with tools/make_icons.py";
    }
}

}  // namespace
}  // namespace ombrel
