#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ombrel::testing {

class BackgroundProcess;

// Runs tests/support/logging_proxy.py on the loopback interface for the object's
// lifetime: an HTTP proxy that relays plain requests, tunnels CONNECT and records
// each request it is asked to carry.
class LoggingProxy {
public:
    LoggingProxy();
    ~LoggingProxy();
    LoggingProxy(const LoggingProxy&) = delete;
    LoggingProxy& operator=(const LoggingProxy&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string url() const;

    // What it carried so far, in order: "GET http://127.0.0.1:8000/today", "CONNECT 127.0.0.1:8443".
    std::vector<std::string> requests() const;
    // From now on every request is answered 407 (true), or relayed again (false).
    void ask_for_password(bool ask);
    void clear();

private:
    std::unique_ptr<BackgroundProcess> process_;
    int port_ = 0;
};

}  // namespace ombrel::testing
