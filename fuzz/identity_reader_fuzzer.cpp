// The identity file is read as UTF-8 and trimmed of Unicode white space at both
// ends. Checks the validator against a reference reading, and that the trim
// gives exactly the input less its leading and trailing White_Space characters.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_unicode.h"

using namespace ombrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::as_text(data, size);
    std::vector<fuzz::DecodedChar> chars;
    const bool valid = fuzz::decode_utf8_reference(input, chars);
    fuzz::require(is_valid_utf8(input) == valid, "UTF-8 validity agrees with the reference");
    if (!valid) return 0;  // such a file is refused before any trimming

    std::size_t first = 0;
    while (first < chars.size() && fuzz::is_white_space_reference(chars[first].code)) ++first;
    std::size_t end = chars.size();
    while (end > first && fuzz::is_white_space_reference(chars[end - 1].code)) --end;
    const std::size_t begin_byte = first < end ? chars[first].offset : 0;
    const std::size_t end_byte = first < end ? chars[end - 1].offset + chars[end - 1].length : 0;

    const std::string_view trimmed = trim_unicode_whitespace(input);
    fuzz::require(trimmed.empty() || (trimmed.data() >= input.data() &&
                                      trimmed.data() + trimmed.size() <= input.data() + input.size()),
                  "the trimmed text lies within the input");
    fuzz::require(trimmed == input.substr(begin_byte, end_byte - begin_byte),
                  "exactly the leading and trailing White_Space characters are removed");
    fuzz::require(trimmed.empty() || trimmed.data() == input.data() + begin_byte, "the text is not moved");
    fuzz::require(is_valid_utf8(trimmed), "valid input stays valid");
    fuzz::require(trim_unicode_whitespace(trimmed) == trimmed, "trimming twice changes nothing");
    return 0;
}
