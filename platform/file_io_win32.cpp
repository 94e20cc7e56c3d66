// Files through the Windows API with UTF-16 names. An atomic replacement is a
// new file beside the target, flushed to disk (FlushFileBuffers) and moved over
// the target with MoveFileExW (replace, write-through): ReplaceFileW would
// refuse a target that does not exist yet.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/file_io.h"
#include "platform/host_system.h"
#include "platform/windows_text.h"

namespace ombrel::platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD attributes_of(const std::string& path) { return ::GetFileAttributesW(to_native_path(path).c_str()); }

bool is_directory(const std::string& path) {
    const DWORD attributes = attributes_of(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

HANDLE open_handle(const std::string& path, DWORD access, DWORD disposition) {
    return ::CreateFileW(to_native_path(path).c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

bool write_all(HANDLE file, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr)) return false;
        done += wrote;
    }
    return true;
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Wraps the handle in a C runtime descriptor, the form FileReplacement keeps.
int descriptor_of(HANDLE file) {
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    if (fd < 0) ::CloseHandle(file);
    return fd;
}

// Creates a new, uniquely named file next to `target` and returns its handle,
// with its name in `path`; INVALID_HANDLE_VALUE with the last error set when no
// name could be taken.
HANDLE create_beside(const std::string& target, std::string_view prefix, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = next_temp_name(target, prefix, "/\\");
        HANDLE file = open_handle(path, GENERIC_WRITE, CREATE_NEW);
        if (file != INVALID_HANDLE_VALUE) return file;
        // A name left by an earlier process with the same id: take the next one.
        if (::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    path.clear();
    return INVALID_HANDLE_VALUE;
}

}  // namespace

bool path_exists(const std::string& path) { return attributes_of(path) != INVALID_FILE_ATTRIBUTES; }

Status remove_file(const std::string& path) {
    if (!::DeleteFileW(to_native_path(path).c_str())) return last_windows_error();
    return {};
}

// A writer keeps its temporary file open until it is renamed or removed; a handle
// that shares nothing can be had only when no one has the file open, and it
// deletes the file as it closes.
bool remove_unless_locked(const std::string& path) {
    HANDLE file = ::CreateFileW(to_native_path(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
}

Result<std::string> read_whole_file(const std::string& path) {
    HANDLE file = open_handle(path, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return last_windows_error();
    std::string content;
    char buffer[8192];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            const DWORD failure = ::GetLastError();
            ::CloseHandle(file);
            return windows_error(failure);
        }
        if (got == 0) break;
        content.append(buffer, got);
    }
    ::CloseHandle(file);
    return content;
}

Status write_whole_file(const std::string& path, std::string_view bytes) {
    HANDLE file = open_handle(path, GENERIC_WRITE, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return last_windows_error();
    if (!write_all(file, bytes)) {
        const DWORD failure = ::GetLastError();
        ::CloseHandle(file);
        return windows_error(failure);
    }
    if (!::CloseHandle(file)) return last_windows_error();
    return {};
}

Status FileReplacement::open(const std::string& path, std::string_view temp_prefix) {
    discard();
    // Opening the target for writing, without truncating it, makes the checks
    // the in-place write would make (read-only file, directory, no access).
    HANDLE existing = open_handle(path, GENERIC_WRITE, OPEN_EXISTING);
    if (existing == INVALID_HANDLE_VALUE) {
        const DWORD failure = ::GetLastError();
        if (failure != ERROR_FILE_NOT_FOUND) return windows_error(failure);
    } else {
        ::CloseHandle(existing);
    }
    target_ = path;
    written_ = write_back_from_ = 0;

    HANDLE file = create_beside(target_, temp_prefix, temp_path_);
    if (file == INVALID_HANDLE_VALUE) return last_windows_error();
    fd_ = descriptor_of(file);
    if (fd_ < 0) {
        const int failure = errno;
        discard();
        return os_error(failure);
    }
    return {};
}

Status FileReplacement::append(std::string_view bytes) {
    if (fd_ < 0) return os_error(EBADF);
    if (!write_all(handle_of(fd_), bytes)) return last_windows_error();
    written_ += bytes.size();
    return {};
}

Status FileReplacement::commit() {
    if (fd_ < 0) return os_error(EBADF);
    if (!::FlushFileBuffers(handle_of(fd_))) return last_windows_error();
    const int fd = fd_;
    fd_ = -1;
    if (::_close(fd) != 0) return os_error(errno);
    if (!::MoveFileExW(to_native_path(temp_path_).c_str(), to_native_path(target_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return last_windows_error();
    temp_path_.clear();
    return {};
}

// The whole file is flushed once in commit(): Windows has no cheap way to
// start writing back a range ahead of it.
void FileReplacement::start_write_back() { write_back_from_ = written_; }

void FileReplacement::discard() {
    const DWORD saved = ::GetLastError();
    if (fd_ >= 0) ::_close(fd_);
    if (!temp_path_.empty()) ::DeleteFileW(to_native_path(temp_path_).c_str());
    fd_ = -1;
    temp_path_.clear();
    ::SetLastError(saved);
}

Status create_directories(const std::string& path) {
    if (path.empty()) return windows_error(ERROR_PATH_NOT_FOUND);
    // Each ancestor in turn, past the leading separators of a UNC path; a drive
    // ("C:") or a folder that exists is passed over.
    std::size_t start = 0;
    while (start < path.size() && is_separator(path[start])) ++start;
    for (std::size_t slash = path.find_first_of("/\\", start + 1); slash != std::string::npos;
         slash = path.find_first_of("/\\", slash + 1)) {
        if (is_separator(path[slash - 1])) continue;
        const std::string prefix = path.substr(0, slash);
        if (!::CreateDirectoryW(to_native_path(prefix).c_str(), nullptr) && !is_directory(prefix)) {
            const DWORD failure = ::GetLastError();
            if (failure != ERROR_ALREADY_EXISTS && failure != ERROR_ACCESS_DENIED) return windows_error(failure);
            if (failure == ERROR_ALREADY_EXISTS) return windows_error(ERROR_DIRECTORY);  // a file is in the way
        }
    }
    if (::CreateDirectoryW(to_native_path(path).c_str(), nullptr)) return {};
    const DWORD failure = ::GetLastError();
    if (failure == ERROR_ALREADY_EXISTS && is_directory(path)) return {};
    return windows_error(failure);
}

// A small file through the Windows API: a name that opens as a pipe or a
// character device (CON, NUL, COM1) is not read, nor is a file over the limit.
namespace {

// Closes the handle whatever way the read ends.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { reset(INVALID_HANDLE_VALUE); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }
    void reset(HANDLE handle) {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Opens a file on disk for reading and gives its size. A directory does not open without
// FILE_FLAG_BACKUP_SEMANTICS: it fails here as it always has.
Status open_for_reading(const std::string& path, FileHandle& file, LARGE_INTEGER& size) {
    file.reset(::CreateFileW(to_native_path(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return last_windows_error();
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return make_error(std::string(kNotARegularFile));
    if (!::GetFileSizeEx(file.get(), &size)) return last_windows_error();
    return {};
}

}  // namespace

Result<std::string> read_small_file(const std::string& path, std::size_t max_bytes) {
    FileHandle file;
    LARGE_INTEGER size{};
    if (auto opened = open_for_reading(path, file, size); !opened) return opened.error_record();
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

Status read_file_pieces(const std::string& path, const std::function<bool(std::string_view)>& take) {
    FileHandle file;
    LARGE_INTEGER size{};
    if (auto opened = open_for_reading(path, file, size); !opened) return opened.error_record();
    std::vector<char> buffer(kFilePieceBytes);
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr))
            return last_windows_error();
        if (n == 0) return {};
        if (!take(std::string_view(buffer.data(), n))) return {};
    }
}

}  // namespace ombrel::platform
