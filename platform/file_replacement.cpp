#include "platform/file_io.h"

// What a replacement does alike on every system; the system calls of open(),
// append(), commit() and discard() are in file_io.cpp and file_io_win32.cpp.
namespace ombrel::platform {

Status replace_file_atomically(const std::string& path, std::string_view bytes, std::string_view temp_prefix) {
    FileReplacement replacement;
    if (auto opened = replacement.open(path, temp_prefix); !opened) return opened;
    if (auto written = replacement.append(bytes); !written) return written;
    return replacement.commit();
}

FileReplacement::~FileReplacement() { discard(); }

}  // namespace ombrel::platform
