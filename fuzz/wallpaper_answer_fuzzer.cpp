// The service's answer is remote input. Decoding any body must end in a record
// or an error text; a record must be what a plain JSON reading of the body
// finds, and a record the service sends must come back exactly.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "fuzz/fuzz_check.h"
#include "wallpaper/wallpaper_info.h"

using namespace ombrel;
using nlohmann::json;

namespace {

std::string member_text(const json& value) { return value.is_string() ? value.get<std::string>() : "<not a string>"; }

void check_against_dom(std::string_view body, const WallpaperInfo& info) {
    json document;
    try {
        document = json::parse(body, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const std::exception& error) {
        fuzz::require(false, "a decoded body is valid JSON", error.what());
    }
    if (document.is_object()) {
        fuzz::require(document.contains("file_name") && document.contains("url"), "a decoded object has both fields");
        fuzz::require(member_text(document["file_name"]) == info.file_name && member_text(document["url"]) == info.url,
                      "a decoded object gives its own field values");
        return;
    }
    fuzz::require(document.is_array() && document.size() == 2, "a decoded array has two elements");
    fuzz::require(member_text(document[0]) == info.file_name && member_text(document[1]) == info.url,
                  "a decoded array gives its elements in order");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body = fuzz::as_text(data, size);
    const auto decoded = decode_wallpaper_info(body);
    if (decoded.ok()) {
        // The DOM reading stops at a raw NUL as if the text ended there, so it cannot judge such inputs.
        fuzz::require(body.find('\0') == std::string_view::npos, "a decoded body holds no raw NUL byte");
        check_against_dom(body, decoded.value());
    } else {
        fuzz::require(!decoded.error().empty(), "an error carries a text");
        fuzz::require(is_valid_utf8(decoded.error()), "an error text is valid UTF-8 for the log", decoded.error());
    }

    // The input split in two as the values of a well-formed answer, in both forms.
    const std::string_view file_name = body.substr(0, body.size() / 2);
    const std::string_view url = body.substr(body.size() / 2);
    if (is_valid_utf8(file_name) && is_valid_utf8(url)) {
        const WallpaperInfo sent{std::string(file_name), std::string(url)};
        const json as_object = {{"url", sent.url}, {"extra", {1, "x"}}, {"file_name", sent.file_name}};
        const auto from_object = decode_wallpaper_info(as_object.dump(2));
        fuzz::require(from_object.ok() && from_object.value() == sent, "an object answer decodes exactly",
                      from_object.ok() ? "" : from_object.error());
        const auto from_array = decode_wallpaper_info(json::array({sent.file_name, sent.url}).dump());
        fuzz::require(from_array.ok() && from_array.value() == sent, "an array answer decodes exactly",
                      from_array.ok() ? "" : from_array.error());
    }
    return 0;
}
