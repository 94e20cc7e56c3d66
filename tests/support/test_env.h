#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace ombrel::testing {

// Installs the console logger at Info once for the whole test process.
void ensure_logger_installed();

// Redirects standard error to a file while alive; text() returns what was written so far.
class CapturedStderr {
public:
    CapturedStderr();
    ~CapturedStderr();
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    std::string text() const;

private:
    int saved_fd_;
    std::filesystem::path file_;
};

// A fresh temporary directory, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets (or unsets, with nullopt) an environment variable and restores it on destruction.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// A temporary directory set as HOME for the test's duration.
class TempHome {
public:
    TempHome() : env_("HOME", dir_.path().string()) {}
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path data_dir() const { return dir_.path() / ".ombrel-wallpaper-client"; }

private:
    TempDir dir_;
    ScopedEnv env_;
};

std::string read_file(const std::filesystem::path& path);

// Whether a process has ended: no such process, or a zombie nobody has reaped
// yet (an orphan in a container whose first process does not reap).
bool process_gone(int pid);
// Waits up to `limit` for process_gone.
bool gone_within(int pid, std::chrono::milliseconds limit);
// The process id a script wrote to `file`, once it is there (up to 20 s); 0 if never.
int wait_for_pid(const std::filesystem::path& file);

// The number of threads of a process (this one by default), from /proc or libproc; -1 when it cannot be read.
int thread_count(int pid = 0);
// The thread count of a process once it has fallen to `at_most`, or the last one read after `limit`. A
// joined thread can still be listed for a moment after pthread_join returns, so counts taken
// around a join are read this way.
int thread_count_within(int at_most, std::chrono::milliseconds limit = std::chrono::seconds(2), int pid = 0);
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace ombrel::testing
