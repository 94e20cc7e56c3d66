#include "tests/support/fake_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace ombrel::testing {
namespace {

std::string path_with_first(const std::filesystem::path& dir) {
    const char* old = std::getenv("PATH");
    if (old == nullptr || *old == '\0') return dir.string();
    return dir.string() + ":" + old;
}

}  // namespace

FakePrograms::FakePrograms() : path_("PATH", path_with_first(dir_.path())) {}

FakePrograms::FakePrograms(const std::string& name, const std::string& script_body) : FakePrograms() {
    add(name, script_body);
}

std::filesystem::path FakePrograms::add(const std::string& name, const std::string& script_body) {
    const auto path = dir_.path() / name;
    const std::string text = "#!/bin/sh\n" + script_body + "\n";
    // Close-on-exec: a child started elsewhere while this is open for writing
    // would otherwise make running the script fail with "Text file busy".
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (fd < 0) throw std::runtime_error("cannot create fake program " + path.string());
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write fake program " + path.string());
        }
        written += static_cast<size_t>(n);
    }
    ::close(fd);
    ::chmod(path.c_str(), 0755);
    return path;
}

std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += "'";
    return out;
}

}  // namespace ombrel::testing
