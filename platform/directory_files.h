#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrel::platform {

// Which file a name leads to: two names of one file (hard links, or the same
// name in another case on a file system that ignores case) give equal identities.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A modification time: seconds and nanoseconds since 1970-01-01 UTC.
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    auto operator<=>(const FileTime&) const = default;
};

// One regular file of a directory (symbolic links not followed).
struct DirectoryFile {
    std::string name;
    std::uintmax_t size = 0;
    FileTime modified;
    FileIdentity identity;
};

// The regular files directly inside `dir`; none when it cannot be read. Other
// entries (directories, links, devices) are left out.
std::vector<DirectoryFile> regular_files_in(const std::string& dir);

// The identity of the file the path names, links followed; nothing when it cannot be found.
std::optional<FileIdentity> file_identity(const std::string& path);

}  // namespace ombrel::platform
