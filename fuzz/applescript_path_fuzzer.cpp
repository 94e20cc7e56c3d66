// The picture path goes into an AppleScript string literal. Reading the quoted
// text back, with each backslash taken as an escape, must give exactly the path,
// and nothing may follow the closing quote.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/setter_osascript.h"
#include "fuzz/fuzz_check.h"

using namespace ombrel;
using ombrel::desktop::applescript_for_path;

namespace {

constexpr std::string_view kScriptStart =
    "tell application \"System Events\" to tell every desktop to set picture to \"";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(fuzz::as_text(data, size));
    const std::string script = applescript_for_path(path);
    fuzz::require(script.starts_with(kScriptStart), "the script starts with the fixed command", script);

    std::string read_back;
    std::size_t i = kScriptStart.size();
    bool closed = false;
    for (; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '\\') {
            fuzz::require(i + 1 < script.size(), "no backslash escapes the end of the script", script);
            read_back.push_back(script[++i]);
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            read_back.push_back(c);
        }
    }
    fuzz::require(closed, "the string literal is closed", script);
    fuzz::require(i == script.size() - 1, "nothing follows the closing quote", script);
    fuzz::require(read_back == path, "the quoted text reads back as exactly the path", script);
    return 0;
}
