// The Linux edition's website openers: xdg-open, then gio, each found on PATH.
#include <gtest/gtest.h>

#include <string>

#include "app/edition.h"
#include "tests/support/fake_program.h"

namespace ombrel::desktop {
namespace {

constexpr const char* kUrl = "https://wallpaper.example";

void fail_if_late(const AppError& error) { ADD_FAILURE() << "late failure: " << error.message; }

class LinuxUrlOpeners : public ::testing::Test {
protected:
    // Each fake records its name and arguments, one line per run.
    void add(const std::string& name, int status) {
        fake_.add(name, "{ printf '%s' " + name + "; printf '|%s' \"$@\"; printf '\\n'; } >> " +
                            testing::shell_quote((record_.path() / "runs").string()) + "\nexit " +
                            std::to_string(status));
    }
    std::string runs() const {
        std::error_code ignored;
        const auto file = record_.path() / "runs";
        return std::filesystem::exists(file, ignored) ? testing::read_file(file) : "";
    }

    testing::TempDir record_;
    testing::FakePrograms fake_;
    testing::ScopedEnv path_{"PATH", fake_.dir().string()};  // nothing but the fakes
};

TEST_F(LinuxUrlOpeners, XdgOpenFirstThenGioThenNone) {
    const Status none = open_url(desktop_edition().url_openers, kUrl, fail_if_late);
    EXPECT_TRUE(none.unavailable());
    EXPECT_EQ(none.error(), "no URL opener found");

    add("gio", 0);
    ASSERT_TRUE(open_url(desktop_edition().url_openers, kUrl, fail_if_late).ok());
    add("xdg-open", 0);
    ASSERT_TRUE(open_url(desktop_edition().url_openers, kUrl, fail_if_late).ok());
    EXPECT_EQ(runs(), "gio|open|https://wallpaper.example\nxdg-open|https://wallpaper.example\n");
}

TEST_F(LinuxUrlOpeners, AFailingXdgOpenIsTheAnswer) {
    add("xdg-open", 4);
    add("gio", 0);
    const Status failed = open_url(desktop_edition().url_openers, kUrl, fail_if_late);
    ASSERT_FALSE(failed.ok());
    EXPECT_FALSE(failed.unavailable());
    EXPECT_EQ(failed.error(), "Launcher failed with exit status: 4");
    EXPECT_EQ(runs(), "xdg-open|https://wallpaper.example\n");
}

}  // namespace
}  // namespace ombrel::desktop
