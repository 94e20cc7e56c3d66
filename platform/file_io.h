#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace ombrel::platform {

// Whether a status query of the path succeeds, following symbolic links.
bool path_exists(const std::string& path);

// Removes the file (not a directory). Fails with the system's description of the error.
Status remove_file(const std::string& path);

// The whole content of a file. Fails with the system's description of the error.
Result<std::string> read_whole_file(const std::string& path);

// What reading a FIFO, a device or a socket under a file's name fails with.
inline constexpr std::string_view kNotARegularFile = "not a regular file";

// The whole content of a small file the program keeps for itself (settings,
// identity, a login entry), read only when it is a regular file of at most
// `max_bytes`. A symbolic link to such a file is read like the file. The name is
// opened without waiting (a FIFO with no writer, a device that blocks) and its
// type checked on the open descriptor, so a file swapped in between is checked
// too. A directory fails with the system's description of reading one, any
// other non-regular file with kNotARegularFile, a larger file with the
// system's description of a file too large; every other failure with the
// system's description of the error.
Result<std::string> read_small_file(const std::string& path, std::size_t max_bytes);

// Hands the regular file at `path` (symbolic links followed) to `take` in
// pieces of at most kFilePieceBytes, in order, until it ends or `take` returns
// false: what it takes to follow a large file's structure without holding it.
// A name that is not a regular file fails with kNotARegularFile, every other
// failure with the system's description of the error.
inline constexpr std::size_t kFilePieceBytes = std::size_t{64} * 1024;
Status read_file_pieces(const std::string& path, const std::function<bool(std::string_view)>& take);

// Creates or truncates the file (new files get 0666 before the umask) and
// writes the bytes in place. Fails with the system's description of the error.
Status write_whole_file(const std::string& path, std::string_view bytes);

// Replaces the file's content as one step: the bytes go to a new temporary
// file in the same directory, are synced to disk and renamed over the target,
// so a crash or a full disk leaves either the old or the new content, never a
// truncated file. The result matches write_whole_file: an existing file keeps
// its mode (and owner, where permitted), a new one gets 0666 before the umask;
// a symbolic link is followed and the file it names is replaced. A target that
// cannot be opened for writing fails as it would in place. On failure the
// temporary file is removed and the system's description of the error returned.
// The temporary file is named ".<name>.tmp-<pid>-<n>" beside the target, or
// "<temp_prefix><pid>-<n>" when a prefix is given (a name that does not grow
// with the target's, so any name the file system takes leaves room for it).
Status replace_file_atomically(const std::string& path, std::string_view bytes, std::string_view temp_prefix = {});

// replace_file_atomically for content that arrives in pieces: open() makes the
// same checks and creates the temporary file, append() adds to it, commit()
// syncs it and renames it over the target. Until commit() succeeds the target
// is untouched, and a replacement destroyed before then removes its temporary
// file. A device or pipe under the name is written in place, as there.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Fails with the system's description, before anything is created, when
    // the target could not be opened for writing in place.
    Status open(const std::string& path, std::string_view temp_prefix = {});
    // Writes the bytes after those appended before. Writing resumes after
    // interruptions; a failure leaves the replacement unusable.
    Status append(std::string_view bytes);
    Status commit();

private:
    void start_write_back();
    void discard();

    std::string target_;
    std::string temp_path_;  // empty while writing in place or when nothing is open
    int fd_ = -1;
    unsigned long long written_ = 0;
    unsigned long long write_back_from_ = 0;  // bytes before this offset are already on their way to disk
};

// A name for the temporary file of a replacement beside `target`, a new one at
// each call: ".<name>.tmp-<pid>-<n>", or "<temp_prefix><pid>-<n>" when a prefix
// is given, in the target's folder. `separators` are the characters that end a
// folder's name on this system.
std::string next_temp_name(const std::string& target, std::string_view temp_prefix, std::string_view separators);

// Removes the file at `path` unless a process holds a flock() lock on it (the
// temporary file of a replacement under way); true when it was removed.
bool remove_unless_locked(const std::string& path);

// Creates the directory and any missing parents (0777 before the umask). A
// directory already present is not an error.
Status create_directories(const std::string& path);

// What trying to lock a file for this process found.
enum class ProcessLock {
    held,   // this process holds the lock until it ends
    taken,  // another process holds it
};

// Opens the file at `path` (created, 0666 before the umask, when missing) and takes an exclusive
// flock() on it without waiting. The descriptor stays open for the rest of the process and is closed
// on exec, so a program it starts never inherits the lock; the system drops the lock when the process
// ends, however it ends, so a file left by a copy that died never counts as taken. Anything but a
// regular file under the name (a symbolic link, which is not followed, a FIFO, which is not waited
// on, a folder, a socket, a device) fails with kNotARegularFile, and nothing is created elsewhere.
// An error too when the file cannot be opened or locked (a read-only folder without the file, a
// missing folder, a file system without locks).
Result<ProcessLock> lock_file_for_this_process(const std::string& path);

}  // namespace ombrel::platform
