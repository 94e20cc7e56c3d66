#include "platform/directory_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrel::platform {

namespace {

std::int64_t modified_ns(const struct stat& info) {
#ifdef __APPLE__
    const timespec& time = info.st_mtimespec;
#else
    const timespec& time = info.st_mtim;
#endif
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileIdentity identity(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::vector<DirectoryFile> regular_files_in(const std::string& dir) {
    std::vector<DirectoryFile> files;
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return files;
    DIR* listing = ::fdopendir(dir_fd);
    if (listing == nullptr) {
        ::close(dir_fd);
        return files;
    }
    while (const dirent* entry = ::readdir(listing)) {
        struct stat info {};
        if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        files.push_back({entry->d_name, static_cast<std::uintmax_t>(info.st_size), modified_ns(info), identity(info)});
    }
    ::closedir(listing);  // closes dir_fd too
    return files;
}

std::optional<FileIdentity> identity_of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return identity(info);
}

EntryKind entry_kind(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return EntryKind::absent;
    return S_ISREG(info.st_mode) ? EntryKind::regular_file : EntryKind::other;
}

std::optional<std::string> file_name_refusal(std::string_view) { return std::nullopt; }

}  // namespace ombrel::platform
