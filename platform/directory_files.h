#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrel::platform {

// Which file a name leads to: equal for two names of the same file (hard links,
// or names differing only in case on a case-insensitive file system).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// One regular file of a directory (symbolic links not followed).
struct DirectoryFile {
    std::string name;
    std::uintmax_t bytes = 0;
    std::int64_t modified_ns = 0;  // last modification, nanoseconds since the epoch
    FileIdentity identity;
};

// The regular files directly inside `dir`; none when it cannot be read. Other
// entries (directories, links, devices) are left out.
std::vector<DirectoryFile> regular_files_in(const std::string& dir);

// The identity of what `path` names (links followed), or nothing when it cannot be read.
std::optional<FileIdentity> identity_of(const std::string& path);

enum class EntryKind { absent, regular_file, other };

// What `path` names (links followed); an entry that cannot be read counts as absent.
EntryKind entry_kind(const std::string& path);

}  // namespace ombrel::platform
