#include "menu/launch_at_login_plugin.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/login_item_launchd.h"
#include "tests/menu/fake_backend.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "Ombrel Wallpaper";

TEST(LaunchAtLoginPlugin, RegistersTheProductNameIdentifierAndResolvedExecutable) {
    static const desktop::LoginItemMethod methods[] = {desktop::launchd_login_item()};
    shell::Context context;
    context.product_name = kName;
    context.identifier = "com.example.ombrel.test";
    auto fake = testing::make_fake_app([&](shell::Builder& b) { b.plugin(launch_at_login_plugin(methods)); }, context);
    const auto launch = fake.app->state<desktop::LaunchAtLogin>();
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->entry_name(), kName);
    EXPECT_EQ(launch->entry().id, "com.example.ombrel.test");
    EXPECT_EQ(launch->program_path(), fs::canonical("/proc/self/exe").string());
}

}  // namespace
}  // namespace ombrel
