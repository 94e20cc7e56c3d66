#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace ombrel {

// Display form of one message argument.
inline void append_display(std::string& out, std::string_view text) { out.append(text); }
inline void append_display(std::string& out, const char* text) { out.append(text); }
inline void append_display(std::string& out, const std::string& text) { out.append(text); }
inline void append_display(std::string& out, char c) { out.push_back(c); }
template <std::integral N>
requires(!std::same_as<N, char> && !std::same_as<N, bool>) void append_display(std::string& out, N number) {
    out.append(std::to_string(number));
}

namespace detail {
inline void format_into(std::string& out, std::string_view pattern) { out.append(pattern); }

template <class First, class... Rest>
void format_into(std::string& out, std::string_view pattern, const First& first, const Rest&... rest) {
    const auto slot = pattern.find("{}");
    if (slot == std::string_view::npos) {
        out.append(pattern);
        return;
    }
    out.append(pattern.substr(0, slot));
    append_display(out, first);
    format_into(out, pattern.substr(slot + 2), rest...);
}
}  // namespace detail

// Fills each "{}" of the pattern, in order, with the display form of an argument.
template <class... Args>
std::string format_message(std::string_view pattern, const Args&... args) {
    std::string out;
    out.reserve(pattern.size() + 32);
    detail::format_into(out, pattern, args...);
    return out;
}

}  // namespace ombrel
