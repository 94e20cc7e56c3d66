#include "tests/faults/raw_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "tests/support/test_pictures.h"

namespace ombrel::testing {

RawHttpServer::RawHttpServer(Body body, std::chrono::milliseconds drip_pause, std::size_t drip_bytes)
    : body_(body), drip_pause_(drip_pause), drip_bytes_(drip_bytes) {
    // socket, accept, then FD_CLOEXEC: macOS has neither SOCK_CLOEXEC nor accept4.
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("socket failed");
    ::fcntl(listener_, F_SETFD, FD_CLOEXEC);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        throw std::runtime_error("cannot listen on the loopback interface");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::string RawHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void RawHttpServer::serve() {
    // A send to a client that hung up raises SIGPIPE in the sending thread; blocked here, the send fails
    // with EPIPE instead (macOS has no MSG_NOSIGNAL).
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    while (!stop_) {
        pollfd ready{listener_, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        ::fcntl(connection, F_SETFD, FD_CLOEXEC);
        answer(connection);
        ::close(connection);
    }
}

// Waits out the pause in short steps; false once the server stops or the client hangs up.
bool RawHttpServer::pause_unless_stopped(std::chrono::milliseconds pause, int connection) const {
    const auto until = std::chrono::steady_clock::now() + pause;
    while (std::chrono::steady_clock::now() < until) {
        if (stop_) return false;
        // A hang-up reads as end of file (POLLRDHUP is Linux's alone); anything the client sends is dropped.
        pollfd peer{connection, POLLIN, 0};
        if (::poll(&peer, 1, 100) <= 0) continue;
        if ((peer.revents & (POLLHUP | POLLERR)) != 0) return false;
        char dropped[512];
        if ((peer.revents & POLLIN) == 0) continue;
        const ssize_t got = ::recv(connection, dropped, sizeof dropped, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
    }
    return !stop_;
}

void RawHttpServer::answer(int connection) {
    // Sends give up now and then so a client that stops reading cannot hold the server past its end.
    timeval send_timeout{0, 200000};
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);
    // Read the request head; its content does not matter.
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd input{connection, POLLIN, 0};
        if (stop_ || ::poll(&input, 1, 100) < 0) return;
        if ((input.revents & POLLIN) == 0) continue;
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        head.append(buffer, static_cast<std::size_t>(got));
    }

    std::string response = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\n";
    if (body_ == Body::announced_10gib) response += "Content-Length: 10737418240\r\n";
    // Far more than a drip delivers while a test waits.
    if (body_ == Body::drip) response += "Content-Length: 1048576\r\n";
    response += "\r\n";
    if (::send(connection, response.data(), response.size(), 0) != static_cast<ssize_t>(response.size())) return;
    // A JPEG's head up to its scan, whose data the 'x' bytes then are: a picture that never ends.
    const std::string jpeg = whole_jpeg("");
    const std::string picture_head = jpeg.substr(0, jpeg.size() - 3);
    if (::send(connection, picture_head.data(), picture_head.size(), 0) != static_cast<ssize_t>(picture_head.size()))
        return;
    sent_ += picture_head.size();

    if (body_ == Body::drip) {
        const std::string drop(drip_bytes_, 'x');
        do {
            if (::send(connection, drop.data(), drop.size(), 0) != static_cast<ssize_t>(drop.size())) return;
            sent_ += drop.size();
        } while (pause_unless_stopped(drip_pause_, connection));
        return;
    }
    const std::vector<char> chunk(std::size_t{256} * 1024, 'x');
    while (!stop_) {
        const ssize_t wrote = ::send(connection, chunk.data(), chunk.size(), 0);
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (wrote <= 0) return;  // the client hung up
        sent_ += static_cast<std::uint64_t>(wrote);
    }
}

}  // namespace ombrel::testing
