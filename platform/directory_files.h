#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a folder holds and what it can hold: its regular files, which file a
// name leads to, and the names this system's file names refuse.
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

// Why this system's file names cannot take `name` as one plain name in a folder,
// beyond what every system refuses ("/", NUL, "." and ".."); nothing when it can.
// POSIX takes every other name. Windows also splits paths at "\", reads "C:" as a
// drive and "name:stream" as a stream, drops a trailing dot or blank, opens a
// device for names like "NUL" or "COM1.jpg", and may take "NAME~1.EXT" as the
// short name of another file.
std::optional<std::string> file_name_refusal(std::string_view name);

}  // namespace ombrel::platform
