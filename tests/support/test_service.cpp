#include "tests/support/test_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "tests/support/background_process.h"
#include "tests/support/test_env.h"

namespace ombrel::testing {

namespace {

void run_shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("command failed: " + command);
}

}  // namespace

std::vector<std::string> RecordedRequest::header_values(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : headers)
        if (::strcasecmp(key.c_str(), name.c_str()) == 0) values.push_back(value);
    return values;
}

TestCertificates make_test_certificates(const std::filesystem::path& dir) {
    const std::string d = dir.string();
    write_file(dir / "server.ext",
               "basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
    const std::string quiet = " >/dev/null 2>&1";
    run_shell("cd '" + d +
              "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
              " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Loopback Test CA'"
              " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign" +
              quiet);
    run_shell("cd '" + d +
              "' && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
              " -keyout server.key -out server.csr -subj '/CN=127.0.0.1'" +
              quiet);
    run_shell("cd '" + d +
              "' && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial"
              " -days 2 -extfile server.ext -out server.pem" +
              quiet);
    return {d + "/ca.pem", d + "/server.pem", d + "/server.key"};
}

TestService::TestService(const Options& options) : tls_(!options.cert_file.empty()) {
    std::vector<std::string> args = {OMBREL_PYTHON, std::string(OMBREL_TEST_SUPPORT_DIR) + "/test_service.py", "--port",
                                     std::to_string(options.port)};
    if (tls_) args.insert(args.end(), {"--cert", options.cert_file, "--key", options.key_file});
    process_ = std::make_unique<BackgroundProcess>(args);
    // It prints its port, then "control N", once it listens.
    port_ = std::stoi(process_->read_line());
    const std::string control_line = process_->read_line();
    control_port_ = std::stoi(control_line.substr(control_line.find(' ') + 1));
}

TestService::~TestService() = default;

std::string TestService::base_url() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::string loopback_request(int port, const std::string& method, const std::string& path, const std::string& body) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot reach the helper on port " + std::to_string(port));
    }
    const std::string message = method + " " + path + " HTTP/1.0\r\nContent-Type: application/json\r\n" +
                                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (std::size_t done = 0; done < message.size();) {
        const ssize_t wrote = ::write(fd, message.data() + done, message.size() - done);
        if (wrote <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write to the helper on port " + std::to_string(port));
        }
        done += static_cast<std::size_t>(wrote);
    }
    std::string answer;
    char buffer[8192];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) answer.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    if (answer.compare(0, 12, "HTTP/1.1 200") != 0 && answer.compare(0, 12, "HTTP/1.0 200") != 0)
        throw std::runtime_error("the helper refused " + path + ": " + answer);
    const auto body_start = answer.find("\r\n\r\n");
    return body_start == std::string::npos ? std::string() : answer.substr(body_start + 4);
}

std::string TestService::control(const std::string& method, const std::string& path, const std::string& body) const {
    return loopback_request(control_port_, method, path, body);
}

void TestService::set_route(const std::string& path, const nlohmann::json& route) {
    nlohmann::json routes = nlohmann::json::object();
    routes[path] = route;
    nlohmann::json command = nlohmann::json::object();
    command["routes"] = std::move(routes);
    control("POST", "/_control", command.dump());
}

void TestService::reset() { control("POST", "/_control", R"({"reset": true})"); }

std::vector<RecordedRequest> TestService::requests() const {
    const auto list = nlohmann::json::parse(control("GET", "/_requests", ""));
    std::vector<RecordedRequest> out;
    for (const auto& item : list) {
        RecordedRequest request{item.at("method"), item.at("path"), {}};
        for (const auto& header : item.at("headers"))
            request.headers.emplace_back(header.at(0).get<std::string>(), header.at(1).get<std::string>());
        out.push_back(std::move(request));
    }
    return out;
}

std::vector<RecordedRequest> TestService::requests_for(const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (auto& request : requests())
        if (request.path == path) out.push_back(std::move(request));
    return out;
}

}  // namespace ombrel::testing
