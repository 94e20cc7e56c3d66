#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "shell/console/console_backend.h"
#include "shell/console/menu_protocol.h"
#include "shell/quit_signals.h"

namespace ombrel::testing {
namespace {

using shell::console::ConsoleBackend;
using shell::console::format_menu_block;
using shell::console::format_notice_line;
using shell::console::LineSplitter;

TEST(ConsoleMenuBlock, ItemsInOrderWithDisabledMarkAndNoBreaksInsideALine) {
    const shell::MenuModel menu = {
        {"daily_china", "每日壁纸刷新(中国) ✓", true},
        {"separator1", "--------------", false},
        {"odd", "tab\there\nline", true},
    };
    EXPECT_EQ(format_menu_block(menu),
              "menu\n"
              "daily_china\t每日壁纸刷新(中国) ✓\n"
              "separator1\t--------------\tdisabled\n"
              "odd\ttab here line\n"
              "end\n");
    EXPECT_EQ(format_menu_block({}), "menu\nend\n");
}

TEST(ConsoleNoticeLine, FieldsByTabsTheUrlOnlyWhenThereIsOneAndNoBreaksInside) {
    EXPECT_EQ(format_notice_line({"choice_not_saved", "无法保存", "a\tb\nc\r", ""}),
              "notice\tchoice_not_saved\t无法保存\ta b c \n");
    EXPECT_EQ(format_notice_line({"permission_refused", "t", "b", "x-apple.systempreferences:x"}),
              "notice\tpermission_refused\tt\tb\tx-apple.systempreferences:x\n");
}

TEST(ConsoleLineSplitter, SplitsTrimsAndSkipsEmptyLines) {
    struct Case {
        std::vector<std::string> chunks;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{"quit\n"}, {"quit"}},
        {{"a\r\n\r\n\nb\n"}, {"a", "b"}},
        {{"dai", "ly_chi", "na\nquit"}, {"daily_china", "quit"}},  // split reads; last line has no LF
        {{"x\r\r\n"}, {"x"}},
        {{"\n\n"}, {}},
        {{" spaced id \n"}, {" spaced id "}},  // only CR/LF are removed
    };
    for (const auto& c : cases) {
        LineSplitter splitter;
        std::vector<std::string> lines;
        for (const auto& chunk : c.chunks) splitter.feed(chunk, lines);
        splitter.finish(lines);
        EXPECT_EQ(lines, c.expected) << "first chunk: " << c.chunks.front();
    }
}

TEST(ConsoleLineSplitter, OverlongLineIsDroppedWholeAndTheNextOneSurvives) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    const std::string big(LineSplitter::kMaxLine / 2 + 1, 'x');
    splitter.feed(big, lines);
    splitter.feed(big, lines);
    splitter.feed("tail\nquit\n", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"quit"}));
}

// Standard output of the backend, sent to a temporary file.
class MenuOutput {
public:
    MenuOutput() : file_(std::tmpfile()) {}
    ~MenuOutput() { std::fclose(file_); }
    std::FILE* file() { return file_; }
    std::string text() {
        std::rewind(file_);
        std::string out;
        char buffer[512];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file_)) > 0) out.append(buffer, got);
        return out;
    }

private:
    std::FILE* file_;
};

const std::vector<std::uint8_t> kIcon32(32 * 32 * 4, 0x80);

TEST(ConsoleBackend, TrayPrintsItsMenuOnCreationAndOnEachReplacement) {
    MenuOutput out;
    ConsoleBackend backend(out.file());
    auto tray = backend.create_tray({32, 32, kIcon32}, {{"quit", "退出", true}});
    ASSERT_TRUE(tray.ok()) << tray.error();
    ASSERT_TRUE(backend.set_menu({{"quit", "退出", false}}).ok());
    EXPECT_EQ(out.text(), "menu\nquit\t退出\nend\nmenu\nquit\t退出\tdisabled\nend\n");

    EXPECT_FALSE(backend.create_tray({32, 32, kIcon32}, {}).ok()) << "only one tray icon";
}

TEST(ConsoleBackend, TrayIconImageMustMatchItsSize) {
    MenuOutput out;
    ConsoleBackend backend(out.file());
    const std::vector<std::uint8_t> short_image(4095);
    EXPECT_FALSE(backend.create_tray({32, 32, short_image}, {}).ok());
    EXPECT_FALSE(backend.create_tray({0, 0, {}}, {}).ok());
    EXPECT_FALSE(backend.set_menu({}).ok()) << "no icon exists yet";
    EXPECT_EQ(out.text(), "");
}

// The loop runs in a child process (it ends the process). Events print themselves
// to standard error so the parent can check their order.
class ConsoleLoopDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_EQ(::pipe(input_), 0);
    }
    void TearDown() override {
        if (input_[0] >= 0) ::close(input_[0]);
        if (input_[1] >= 0) ::close(input_[1]);
    }
    void send_and_close(const std::string& text) {
        ASSERT_EQ(::write(input_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(input_[1]);
        input_[1] = -1;
    }
    [[noreturn]] void run_loop(ConsoleBackend& backend) {
        backend.run([] { std::fputs("ready;", stderr); },
                    [&backend](const std::string& id) {
                        std::fprintf(stderr, "event:%s;", id.c_str());
                        if (id == "quit") backend.exit(3);
                    });
    }
    int input_[2] = {-1, -1};
};

TEST_F(ConsoleLoopDeathTest, LinesAreDeliveredAfterReadyInOrderAndExitUsesTheCode) {
    send_and_close("a\r\n\nb\nquit\nnever\n");
    MenuOutput out;
    ConsoleBackend backend(out.file(), input_[0]);
    EXPECT_EXIT(run_loop(backend), ::testing::ExitedWithCode(3), "^ready;event:a;event:b;event:quit;$");
}

TEST_F(ConsoleLoopDeathTest, AfterEndOfInputItKeepsRunningUntilAQuitSignal) {
    // As App::run does before the loop starts.
    for (const int signal : {SIGTERM, SIGINT}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ::close(fds[1]);
        MenuOutput out;
        ConsoleBackend backend(out.file(), fds[0]);
        EXPECT_EXIT(
            {
                shell::install_quit_signals();
                std::thread([signal] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    std::fputs("signal;", stderr);
                    ::kill(::getpid(), signal);
                }).detach();
                run_loop(backend);
            },
            ::testing::ExitedWithCode(0), "^ready;signal;$")
            << "signal " << signal;
        ::close(fds[0]);
    }
}

}  // namespace
}  // namespace ombrel::testing
