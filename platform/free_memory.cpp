#include "platform/free_memory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__linux__)
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>
#endif

namespace ombrel::platform {

namespace {

#if defined(__linux__)
// The executable mappings of files (the program's and its libraries' code)
// that hold no page of their own: every page in them is the file's, so
// letting go of them loses nothing, and a page used again is mapped again
// from the page cache.
std::vector<std::pair<char*, char*>> unmodified_code_mappings() {
    std::vector<std::pair<char*, char*>> found;
    std::FILE* maps = std::fopen("/proc/self/smaps", "re");
    if (maps == nullptr) return found;
    char* line = nullptr;
    std::size_t capacity = 0;
    char* start = nullptr;
    char* end = nullptr;
    bool code = false;
    while (::getline(&line, &capacity, maps) > 0) {
        void* first = nullptr;
        void* last = nullptr;
        char perms[8] = {};
        char path[2] = {};
        // A mapping's first line: "start-end perms offset dev inode [path]", the addresses in hexadecimal.
        if (std::sscanf(line, "%p-%p %7s %*s %*s %*s %1s", &first, &last, perms, path) >= 3) {
            start = static_cast<char*>(first);
            end = static_cast<char*>(last);
            code = std::strcmp(perms, "r-xp") == 0 && path[0] == '/';
            continue;
        }
        unsigned long anonymous_kib = 0;
        if (code && std::sscanf(line, "Anonymous: %lu kB", &anonymous_kib) == 1) {
            if (anonymous_kib == 0) found.emplace_back(start, end);
            code = false;
        }
    }
    std::free(line);
    std::fclose(maps);
    return found;
}
#endif

}  // namespace

void release_free_memory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void release_code_pages() {
#if defined(__linux__)
    for (const auto& [start, end] : unmodified_code_mappings())
        ::madvise(start, static_cast<std::size_t>(end - start), MADV_DONTNEED);
#endif
}

}  // namespace ombrel::platform
