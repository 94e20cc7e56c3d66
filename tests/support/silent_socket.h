#pragma once

#include <filesystem>
#include <string>

namespace ombrel::testing {

// A Unix socket that takes connections into its queue and never answers, as a
// session bus whose daemon has stopped. Closed and removed on destruction.
class SilentSocket {
public:
    explicit SilentSocket(std::filesystem::path path);
    ~SilentSocket();
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

    // "unix:path=…", as DBUS_SESSION_BUS_ADDRESS names a bus.
    std::string address() const { return "unix:path=" + path_.string(); }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace ombrel::testing
