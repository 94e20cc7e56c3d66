#include <atomic>

#include "platform/file_io.h"
#include "platform/this_process.h"

// What a replacement does alike on every system, its temporary file's name
// included; the system calls of open(), append(), commit() and discard() are in
// file_io_posix.cpp and file_io_win32.cpp.
namespace ombrel::platform {

Status replace_file_atomically(const std::string& path, std::string_view bytes, std::string_view temp_prefix) {
    FileReplacement replacement;
    if (auto opened = replacement.open(path, temp_prefix); !opened) return opened;
    if (auto written = replacement.append(bytes); !written) return written;
    return replacement.commit();
}

FileReplacement::~FileReplacement() { discard(); }

std::string next_temp_name(const std::string& target, std::string_view temp_prefix, std::string_view separators) {
    static std::atomic<unsigned long> counter{0};
    const std::size_t slash = target.find_last_of(separators);
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    std::string name = target.substr(0, name_start);
    if (temp_prefix.empty())
        name.append(".").append(target, name_start).append(".tmp-");
    else
        name.append(temp_prefix);
    return name.append(std::to_string(current_process_id())).append("-").append(std::to_string(counter.fetch_add(1)));
}

}  // namespace ombrel::platform
