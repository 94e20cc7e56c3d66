#include "platform/executable_path.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include "platform/error_text.h"

namespace ombrel::platform {

namespace {
Result<std::string> resolve(const char* path) {
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr) return os_error(errno);
    std::string out(resolved);
    std::free(resolved);
    return out;
}
}  // namespace

Result<std::string> executable_path() {
#ifdef __APPLE__
    std::uint32_t size = 0;
    ::_NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1, '\0');
    if (::_NSGetExecutablePath(buffer.data(), &size) != 0) return make_error("executable path too long");
    return resolve(buffer.data());
#else
    return resolve("/proc/self/exe");
#endif
}

}  // namespace ombrel::platform
