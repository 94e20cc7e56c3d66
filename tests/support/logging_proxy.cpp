#include "tests/support/logging_proxy.h"

#include <nlohmann/json.hpp>

#include "tests/support/background_process.h"
#include "tests/support/test_service.h"

namespace ombrel::testing {

LoggingProxy::LoggingProxy() {
    process_ = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{OMBREL_PYTHON, std::string(OMBREL_TEST_SUPPORT_DIR) + "/logging_proxy.py"});
    // It prints its port once it listens.
    port_ = std::stoi(process_->read_line());
}

LoggingProxy::~LoggingProxy() = default;

std::string LoggingProxy::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> LoggingProxy::requests() const {
    return nlohmann::json::parse(loopback_request(port_, "GET", "/_log", "")).get<std::vector<std::string>>();
}

void LoggingProxy::ask_for_password(bool ask) {
    loopback_request(port_, "POST", "/_control", nlohmann::json{{"password", ask}}.dump());
}

void LoggingProxy::clear() { loopback_request(port_, "POST", "/_control", R"({"clear": true})"); }

}  // namespace ombrel::testing
