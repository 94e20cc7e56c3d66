#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace ombrel::testing {

// A one-route HTTP server on the loopback interface for bodies the scripted test
// service cannot send cheaply: an endless body or one that drips, each a JPEG
// that never reaches its end. It answers every request, one connection at a
// time, until it is destroyed.
class RawHttpServer {
public:
    enum class Body {
        endless,          // no Content-Length; bytes until the client hangs up
        announced_10gib,  // "Content-Length: 10737418240", then bytes until the client hangs up
        drip,             // "Content-Length: 1048576", then `drip_bytes` bytes after every `drip_pause`
    };

    explicit RawHttpServer(Body body, std::chrono::milliseconds drip_pause = std::chrono::seconds(60),
                           std::size_t drip_bytes = 1);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    std::string url(const std::string& path) const;
    // Body bytes the server has handed to the network so far, over all requests.
    std::uint64_t body_bytes_sent() const { return sent_.load(); }

private:
    void serve();
    void answer(int connection);
    bool pause_unless_stopped(std::chrono::milliseconds pause, int connection) const;

    Body body_;
    std::chrono::milliseconds drip_pause_;
    std::size_t drip_bytes_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> sent_{0};
    std::thread thread_;
};

}  // namespace ombrel::testing
