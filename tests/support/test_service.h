#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace ombrel::testing {

class BackgroundProcess;

// A request as the local test service received it.
struct RecordedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order sent

    // Values of every header with this name, compared without regard to case.
    std::vector<std::string> header_values(const std::string& name) const;
};

// A test CA and a server certificate for 127.0.0.1 signed by it, all PEM.
struct TestCertificates {
    std::string ca_file;
    std::string cert_file;
    std::string key_file;
};

// Makes fresh certificates in `dir` with the openssl command; throws on failure.
TestCertificates make_test_certificates(const std::filesystem::path& dir);

// Sends one HTTP/1.0 request to a helper listening on the loopback interface (the
// control side of the test service or the logging proxy) and returns the body of its
// 200 answer; throws when there is no such answer.
std::string loopback_request(int port, const std::string& method, const std::string& path, const std::string& body);

// Runs tests/support/test_service.py on the loopback interface for the object's
// lifetime. Routes are JSON objects as documented in that script.
class TestService {
public:
    struct Options {
        int port = 0;           // 0: any free port
        std::string cert_file;  // both set: serve HTTPS
        std::string key_file;
    };

    TestService() : TestService(Options{}) {}
    explicit TestService(const Options& options);
    ~TestService();
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT", no trailing slash.
    std::string base_url() const;
    std::string url(const std::string& path) const { return base_url() + path; }

    void set_route(const std::string& path, const nlohmann::json& route);
    void reset();  // forgets routes and recorded requests
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests_for(const std::string& path) const;

private:
    std::string control(const std::string& method, const std::string& path, const std::string& body) const;

    std::unique_ptr<BackgroundProcess> process_;
    int port_ = 0;
    int control_port_ = 0;
    bool tls_ = false;
};

}  // namespace ombrel::testing
