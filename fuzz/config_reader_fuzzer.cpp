// The settings file reader: any bytes may be in config.json. Whatever it
// accepts must be a document that a plain JSON reading agrees with, and any
// text stored as the mode must be read back exactly.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "fuzz/fuzz_check.h"
#include "state/config_file.h"

using namespace ombrel;
using nlohmann::json;

namespace {

// What a DOM reading of the same text finds for refresh_mode, if it reads at all.
void check_against_dom(std::string_view input, const std::string& accepted) {
    json document;
    try {
        document = json::parse(input, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const std::exception& error) {
        fuzz::require(false, "an accepted document is valid JSON", error.what());
    }
    if (document.is_object()) {
        const auto found = document.find("refresh_mode");
        fuzz::require(found != document.end() && found->is_string() && found->get<std::string>() == accepted,
                      "an accepted object holds that string as refresh_mode");
        return;
    }
    fuzz::require(document.is_array() && document.size() == 1 && document[0].is_string() &&
                      document[0].get<std::string>() == accepted,
                  "an accepted array holds exactly that one string");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::as_text(data, size);

    if (const auto accepted = parse_refresh_mode_text(input)) {
        // The DOM reading stops at a raw NUL as if the text ended there, so it cannot judge such inputs.
        fuzz::require(input.find('\0') == std::string_view::npos, "an accepted document holds no raw NUL byte");
        check_against_dom(input, *accepted);
    }

    // The input as the stored mode text, in both the written and the positional form.
    if (is_valid_utf8(input)) {
        const std::string quoted = json(std::string(input)).dump();
        const auto as_object = parse_refresh_mode_text("{\n  \"refresh_mode\": " + quoted + "\n}");
        fuzz::require(as_object && *as_object == input, "a stored mode text reads back exactly");
        const auto as_array = parse_refresh_mode_text(" [" + quoted + "] ");
        fuzz::require(as_array && *as_array == input, "a positional mode text reads back exactly");
    }
    return 0;
}
