// A downloaded body is remote input, judged while it arrives in pieces of any
// size. The verdict must not depend on how the body was cut into pieces, and a
// whole picture stays whole whatever follows it, except an HEIC, whose boxes
// must reach the end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "wallpaper/whole_picture.h"

using namespace ombrel;

namespace {

std::optional<std::string> judged_in_pieces(std::string_view body, std::size_t piece) {
    PictureStructure structure;
    for (std::size_t at = 0; at < body.size(); at += piece) structure.append(body.substr(at, piece));
    return why_not_a_picture(std::nullopt, structure);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body = fuzz::as_text(data, size);
    const auto whole = judged_in_pieces(body, body.size() + 1);
    fuzz::require(judged_in_pieces(body, 1) == whole, "the verdict a byte at a time is the verdict in one piece",
                  whole.value_or("whole"));
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 97;
    fuzz::require(judged_in_pieces(body, piece) == whole, "the verdict in pieces is the verdict in one piece",
                  whole.value_or("whole"));

    PictureStructure structure;
    structure.append(body);
    fuzz::require(structure.size() == size, "every byte is counted");
    if (!whole && (body.size() < 8 || body.substr(4, 4) != "ftyp")) {
        structure.append("trailing bytes");
        fuzz::require(!structure.problem(), "bytes after a whole picture leave it whole");
    }
    return 0;
}
