// The test helpers of test_env.h on Windows (the tests run under wine).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "base/log.h"
#include "tests/support/test_env.h"

namespace ombrel::testing {

namespace {

std::filesystem::path unique_temp_path(const char* stem) {
    static std::atomic<unsigned> counter{0};
    return std::filesystem::temp_directory_path() /
           (std::string(stem) + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++) + "-" +
            std::to_string(::GetTickCount64()));
}

std::optional<std::string> get_env(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

void set_env(const std::string& name, const std::optional<std::string>& value) {
    // "NAME=" removes the variable from the C runtime's copy.
    ::_putenv_s(name.c_str(), value ? value->c_str() : "");
    if (value && value->empty()) ::SetEnvironmentVariableA(name.c_str(), "");
}

}  // namespace

void ensure_logger_installed() {
    static std::once_flag once;
    std::call_once(once, [] { log::install_console_logger(log::Level::Info); });
}

CapturedStderr::CapturedStderr() {
    file_ = unique_temp_path("ombrel-stderr-");
    const int fd = ::_wopen(file_.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) throw std::runtime_error("cannot create the captured standard error file");
    saved_fd_ = ::_dup(2);
    ::_dup2(fd, 2);
    ::_close(fd);
}

CapturedStderr::~CapturedStderr() {
    ::_dup2(saved_fd_, 2);
    ::_close(saved_fd_);
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
}

std::string CapturedStderr::text() const { return read_file(file_); }

TempDir::TempDir() {
    path_ = unique_temp_path("ombrel-test-");
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    saved_ = get_env(name_);
    set_env(name_, value);
}

ScopedEnv::~ScopedEnv() { set_env(name_, saved_); }

}  // namespace ombrel::testing
