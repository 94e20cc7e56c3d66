/*
 * Builds well-known bus names by string work alone, with no connection involved. An identifier is
 * split at dots, each element is cleaned, and the elements are joined again, so "7zip.my app"
 * becomes "_7zip.my_app".
 */
#include "shell/sni/bus_names.h"

#include <vector>

#include "base/format.h"

namespace ombrel::shell::sni {

namespace {

bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::string bus_name_from_identifier(std::string_view identifier) {
    std::vector<std::string> elements;
    std::string element;
    // Runs at each dot and once more after the loop, because the last element has no dot behind
    // it.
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
    if (elements.empty()) elements.push_back("_");
    // A well-known name needs at least two elements: "viewer" becomes "app.viewer". This also
    // keeps the joined name non-empty, which the back() call below relies on.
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
