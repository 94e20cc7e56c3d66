// Picture names that would leave the data directory, or land on another file or a
// device, on Windows; the same names are plain on POSIX.
#include <gtest/gtest.h>

#include "wallpaper/file_name_rule.h"

namespace ombrel {
namespace {

TEST(WindowsFileNameTest, NamesWindowsReadsAsPathsDevicesOrOtherFilesAreRefused) {
    struct Case {
        const char* name;
        const char* why;  // nullptr: taken
    };
    const Case cases[] = {
        {"global-2024.jpg", nullptr},
        {"每日壁纸 2024.jpg", nullptr},
        {"..\\evil.exe", "it holds a character Windows does not allow in a file name"},
        {"C:evil.jpg", "it holds a character Windows does not allow in a file name"},
        {"picture.jpg:stream", "it holds a character Windows does not allow in a file name"},
        {"a?b.jpg", "it holds a character Windows does not allow in a file name"},
        {"picture.jpg.", "it ends in a dot or a blank, which Windows drops"},
        {"picture.jpg ", "it ends in a dot or a blank, which Windows drops"},
        {"NUL", "it names a Windows device"},
        {"nul.jpg", "it names a Windows device"},
        {"com1.png", "it names a Windows device"},
        {"LPT9", "it names a Windows device"},
        {"CONFIG~1.JSO", "it may be the short name of another file"},
        {"console.jpg", nullptr},
        {"com10.jpg", nullptr},
        {"a~b.jpg", nullptr},
    };
    for (const Case& c : cases) {
        const Status checked = check_file_name(c.name);
        if (c.why == nullptr) {
            EXPECT_TRUE(checked.ok()) << c.name << ": " << checked.error();
        } else {
            ASSERT_FALSE(checked.ok()) << c.name;
            EXPECT_TRUE(checked.error().ends_with(c.why)) << c.name << ": " << checked.error();
        }
    }
}

}  // namespace
}  // namespace ombrel
