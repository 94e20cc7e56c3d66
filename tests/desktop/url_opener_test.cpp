#include "desktop/opener_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/test_env.h"

namespace ombrel::desktop {
namespace {

// A launcher script that records its arguments and where its standard streams go.
std::string recording_launcher(const testing::TempDir& dir, int status) {
    const auto script = dir.path() / "launcher";
    testing::write_file(script,
                        "#!/bin/sh\n"
                        "in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1);"
                        " err=$(readlink /proc/$$/fd/2)\n"
                        "printf '%s\\n' \"$#\" \"$1\" \"$in\" \"$out\" \"$err\" > \"" +
                            (dir.path() / "record").string() +
                            "\"\n"
                            "echo noise; echo noise >&2\n"
                            "exit " +
                            std::to_string(status) + "\n");
    ::chmod(script.c_str(), 0755);
    return script.string();
}

TEST(OpenWebsite, PassesExactlyTheUrlWithEveryStreamOnTheNullDevice) {
    testing::TempDir dir;
    const auto done = open_url_with(recording_launcher(dir, 0), "https://wallpaper.example");
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(testing::read_file(dir.path() / "record"),
              "1\nhttps://wallpaper.example\n/dev/null\n/dev/null\n/dev/null\n");
}

TEST(OpenWebsite, FailureTexts) {
    testing::TempDir dir;
    const auto failed = open_url_with(recording_launcher(dir, 3), "https://wallpaper.example");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "Launcher failed with exit status: 3");

    const auto missing = open_url_with((dir.path() / "no-such-launcher").string(), "https://wallpaper.example");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");
}

}  // namespace
}  // namespace ombrel::desktop
