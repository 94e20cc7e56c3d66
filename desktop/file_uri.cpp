#include "desktop/file_uri.h"

namespace ombrel::desktop {
namespace {

// What a URI path segment may carry as it is (RFC 3986 "pchar") plus the separator.
bool kept_as_is(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':  // unreserved
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':  // sub-delims
        case '+':
        case ',':
        case ';':
        case '=':
        case ':':
        case '@':
        case '/': return true;
        default: return false;
    }
}

}  // namespace

std::string file_uri(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + path.size());
    for (const char byte : path) {
        const auto c = static_cast<unsigned char>(byte);
        if (kept_as_is(c)) {
            uri.push_back(byte);
        } else {
            uri.push_back('%');
            uri.push_back(kHex[c >> 4]);
            uri.push_back(kHex[c & 0xF]);
        }
    }
    return uri;
}

}  // namespace ombrel::desktop
