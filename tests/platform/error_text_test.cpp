#include "platform/host_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace {

using ombrel::platform::error_text;

TEST(ErrorText, IsTheSystemsDescriptionWithoutAnyPrefix) {
    const struct {
        int errnum;
        const char* text;
    } cases[] = {
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied"},
        {ENOSPC, "No space left on device"},
        {ELOOP, "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_text(c.errnum), c.text) << c.errnum;
}

// A full disk or quota is told apart by its kind, so a caller can make room and try again.
TEST(ErrorText, AFullDiskOrQuotaIsOfTheNoSpaceKind) {
    using ombrel::ErrorKind;
    using ombrel::platform::os_error;
    EXPECT_EQ(os_error(ENOSPC).kind, ErrorKind::no_space);
    EXPECT_EQ(os_error(EDQUOT).kind, ErrorKind::no_space);
    EXPECT_EQ(os_error(ENOSPC).message, "No space left on device");
    EXPECT_EQ(os_error(EFBIG).kind, ErrorKind::failed);
}

TEST(ErrorText, UnknownNumbersStillNameTheNumber) {
    const std::string text = error_text(987654);
    EXPECT_NE(text.find("987654"), std::string::npos) << text;
}

// Unknown numbers are the ones a shared static buffer would garble between threads.
TEST(ErrorText, ThreadsEachGetTheirOwnText) {
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &mismatches] {
            const int errnum = 900000 + t;
            for (int i = 0; i < 2000; ++i)
                if (error_text(errnum).find(std::to_string(errnum)) == std::string::npos) ++mismatches[t];
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
