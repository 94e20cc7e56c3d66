#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrel {

// How every error about a body that is not a picture begins.
inline constexpr std::string_view kNotAPicture = "the answer is not a picture: ";

// The bytes at the ends of a picture that tell whether it is whole.
inline constexpr std::size_t kPictureHeadBytes = 16;
// Room for the end marker after long trailing zero padding.
inline constexpr std::size_t kPictureTailBytes = std::size_t{64} * 1024;

// The first and last bytes of a body or file, and how many there are.
struct PictureEnds {
    std::string head;  // up to kPictureHeadBytes from the start
    std::string tail;  // up to kPictureTailBytes before the end
    std::uintmax_t size = 0;
};

// Keeps the ends of a body that arrives in pieces, holding at most about
// twice kPictureTailBytes of it.
class PictureEndsCollector {
public:
    void append(std::string_view bytes);
    // The ends of what was appended so far.
    PictureEnds ends() const;

private:
    std::string head_;
    std::string tail_;  // the last bytes seen; trimmed to kPictureTailBytes once twice that
    std::uintmax_t size_ = 0;
};

// Whether a Content-Type names text (a login page, an error page): such an
// answer is not a picture whatever its bytes.
bool is_text_content_type(std::string_view content_type);

// What an answer that is not a whole picture of a kind desktops take was, for
// an error after kNotAPicture, e.g. "text/html, 78 bytes" or "image/jpeg, 4096
// bytes, a JPEG without its end marker"; nothing for a whole picture. Only the
// bytes at the ends are looked at, nothing is decoded: a JPEG must start with
// FF D8 FF and end with FF D9, a PNG start with its signature and end with its
// IEND chunk (both before any trailing zero padding), and BMP, GIF, WebP and
// HEIC pictures are known by their signatures. A Content-Type of text/* is
// never a picture. `content_type` is empty when none was sent, and nothing for
// a stored file, whose description then starts with its size.
std::optional<std::string> why_not_a_picture(std::optional<std::string_view> content_type, const PictureEnds& ends);

// The start of that description for an answer refused by its head alone.
std::string describe_answer(std::string_view content_type, std::optional<std::uintmax_t> length);

}  // namespace ombrel
