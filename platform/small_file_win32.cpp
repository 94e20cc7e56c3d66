// A small file through the Windows API: a name that opens as a pipe or a
// character device (CON, NUL, COM1) is not read, nor is a file over the limit.
#include <windows.h>

#include <algorithm>

#include "platform/small_file.h"
#include "platform/wide_text.h"
#include "platform/windows_error.h"

namespace ombrel::platform {

namespace {

// Closes the handle whatever way the read ends.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

Result<std::string> read_small_file(const std::string& path, std::size_t max_bytes) {
    // A directory does not open without FILE_FLAG_BACKUP_SEMANTICS: it fails here as it always has.
    const FileHandle file(::CreateFileW(to_native_path(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return last_windows_error();
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return make_error(std::string(kNotARegularFile));
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) return last_windows_error();
    if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > max_bytes)
        return windows_error(ERROR_FILE_TOO_LARGE);

    // The file may grow while it is read: one byte past the limit is enough to tell.
    std::string content(static_cast<std::size_t>(size.QuadPart) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == content.size()) {
            if (got > max_bytes) return windows_error(ERROR_FILE_TOO_LARGE);
            content.resize(std::min(content.size() * 2, max_bytes + 1));
        }
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - got, 1u << 20));
        if (!::ReadFile(file.get(), content.data() + got, chunk, &n, nullptr)) return last_windows_error();
        if (n == 0) break;
        got += n;
    }
    content.resize(got);
    return content;
}

}  // namespace ombrel::platform
