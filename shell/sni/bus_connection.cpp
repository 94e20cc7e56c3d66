/*
 * Opens the user's bus connection, claims well-known names on it and builds such names from plain
 * strings. A claim needs an open connection; building a name does not touch the bus. Failures from
 * sd-bus come back as error results holding the errno's text, while a name that another connection
 * owns is an ordinary outcome.
 */
#include "shell/sni/bus_connection.h"

#include <vector>

#include "base/format.h"
#include "platform/error_text.h"

namespace ombrel::shell::sni {

namespace {

bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::string bus_error_text(int negative_errno) { return platform::error_text(-negative_errno); }

Result<Bus> open_session_bus() {
    sd_bus* raw = nullptr;
    const int opened = sd_bus_open_user(&raw);
    if (opened < 0) return make_error(bus_error_text(opened));
    // Owned from here on, so the failure return below closes the connection too.
    Bus bus(raw);
    // Opening only starts the connection; a round trip proves someone answers.
    const char* unique = nullptr;
    const int hello = sd_bus_get_unique_name(bus.get(), &unique);
    if (hello < 0) return make_error(bus_error_text(hello));
    return bus;
}

Result<NameClaim> claim_bus_name(sd_bus* bus, const std::string& name) {
    // Flags of 0 ask neither to queue nor to replace the owner, so a name held elsewhere gives
    // -EEXIST at once. That case must be tested before the general failure check.
    const int claimed = sd_bus_request_name(bus, name.c_str(), 0);
    if (claimed == -EEXIST) return NameClaim::taken;
    if (claimed < 0) return make_error(bus_error_text(claimed));
    return NameClaim::owned;
}

std::string bus_name_from_identifier(std::string_view identifier) {
    std::vector<std::string> elements;
    std::string element;
    const auto finish = [&] {
        if (element.empty()) return;
        if (element.front() >= '0' && element.front() <= '9') element.insert(element.begin(), '_');
        elements.push_back(std::move(element));
        element.clear();
    };
    for (const char c : identifier) {
        if (c == '.') {
            finish();
            continue;
        }
        element.push_back(name_char(c) ? c : '_');
    }
    finish();
    // An empty identifier, or one made only of dots, ends up as "app._".
    if (elements.empty()) elements.push_back("_");
    if (elements.size() == 1) elements.insert(elements.begin(), "app");

    std::string name;
    for (const auto& part : elements) {
        if (!name.empty()) name.push_back('.');
        name += part;
    }
    // The bus refuses names longer than 255 bytes.
    if (name.size() > 255) name.resize(255);
    while (name.back() == '.') name.pop_back();
    return name;
}

std::string item_bus_name(pid_t pid, int serial) {
    return format_message("org.kde.StatusNotifierItem-{}-{}", static_cast<long>(pid), serial);
}

}  // namespace ombrel::shell::sni
