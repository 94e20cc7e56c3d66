#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "tests/support/test_env.h"

namespace ombrel {
namespace {

using testing::CapturedStderr;

TEST(ConsoleLog, WritesLevelNameSeparatorMessageAndOneLineFeed) {
    testing::ensure_logger_installed();
    CapturedStderr captured;
    LOG_INFO("Wallpaper set successfully on macOS");
    LOG_ERROR("Failed to update wallpaper: {}", "boom");
    LOG_WARN("Unhandled menu item: {}", 7);
    EXPECT_EQ(captured.text(),
              "INFO - Wallpaper set successfully on macOS\n"
              "ERROR - Failed to update wallpaper: boom\n"
              "WARN - Unhandled menu item: 7\n");
}

TEST(ConsoleLog, DebugAndTraceWriteNothingAndFormatNothing) {
    testing::ensure_logger_installed();
    CapturedStderr captured;
    int formatted = 0;
    auto costly = [&] {
        ++formatted;
        return std::string("x");
    };
    LOG_DEBUG("debug {}", costly());
    LOG_TRACE("trace {}", costly());
    log::write_record(log::Level::Debug, "reached the logger anyway");
    EXPECT_EQ(formatted, 0);
    EXPECT_EQ(captured.text(), "");
}

TEST(ConsoleLog, MessageEndingInLineFeedLeavesAnEmptyLine) {
    testing::ensure_logger_installed();
    CapturedStderr captured;
    LOG_ERROR("Failed to update wallpaper: {}", "Failed to set wallpaper on macOS: denied\n");
    EXPECT_EQ(captured.text(), "ERROR - Failed to update wallpaper: Failed to set wallpaper on macOS: denied\n\n");
}

TEST(ConsoleLog, LinesOfTwoThreadsNeverMix) {
    testing::ensure_logger_installed();
    CapturedStderr captured;
    const std::string a(3000, 'a');
    const std::string b(3000, 'b');
    std::vector<std::thread> threads;
    for (const auto* text : {&a, &b})
        threads.emplace_back([text] {
            for (int i = 0; i < 200; ++i) LOG_INFO("{}", *text);
        });
    for (auto& thread : threads) thread.join();

    const std::string out = captured.text();
    std::size_t lines = 0;
    for (std::size_t start = 0; start < out.size();) {
        const auto end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = out.substr(start, end - start);
        EXPECT_TRUE(line == "INFO - " + a || line == "INFO - " + b) << "mixed line of " << line.size();
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, 400u);
}

}  // namespace
}  // namespace ombrel
