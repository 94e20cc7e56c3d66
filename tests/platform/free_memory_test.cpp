#include "platform/this_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Resident anonymous memory of this process, KiB; -1 where /proc does not tell.
long resident_anon_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
    return -1;
}

// Allocates, touches and frees a block the way a downloaded picture's buffer is.
void use_and_free(std::size_t bytes) {
    void* volatile block = std::malloc(bytes);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, bytes);
    std::free(block);
}

}  // namespace

// Under a sanitizer, malloc is the sanitizer's own allocator, not the one being trimmed.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
constexpr bool kSanitizerAllocator = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitizerAllocator = false;
#endif

TEST(ReleaseFreeMemory, ReturnsAFreedPictureSizedBlockToTheSystem) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc's allocator keeps freed blocks resident";
#else
    if (kSanitizerAllocator) GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's";
    if (resident_anon_kib() < 0) GTEST_SKIP() << "no RssAnon in /proc/self/status";
    constexpr std::size_t kBlock = 8 * 1024 * 1024;
    // The first large block is mapped on its own and unmapped when freed, which
    // raises malloc's thresholds; the second one then stays in the heap.
    use_and_free(kBlock);
    use_and_free(kBlock);
    const long before = resident_anon_kib();
    ombrel::platform::release_free_memory();
    const long after = resident_anon_kib();
    EXPECT_LE(after, before - 4 * 1024) << "before " << before << " KiB, after " << after << " KiB";
#endif
}
