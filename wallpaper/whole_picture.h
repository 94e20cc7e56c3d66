#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrel {

// How every error about a body that is not a picture begins.
inline constexpr std::string_view kNotAPicture = "the answer is not a picture: ";

// Follows a body's structure while it arrives in pieces, keeping only the few
// bytes of the header being read, so a picture of any size is judged in a
// small, fixed amount of memory. Nothing is decoded: a picture is whole when
// its format's own lengths and markers lead from its start to its end.
//
// - JPEG: SOI, then segments by their lengths and the entropy-coded data of
//   each scan (stuffed bytes and restart markers passed over) up to an EOI,
//   with a frame and a scan before it.
// - PNG: the signature, IHDR first, chunks by their lengths, an IDAT, IEND.
// - GIF: the header and colour tables, image and extension blocks by their
//   sub-block lengths, at least one image, the trailer.
// - BMP: "BM" and a file-size field that the body holds, with a known
//   header size and pixel data inside it.
// - WebP: a RIFF of the WEBP form whose chunks (the first one VP8, VP8L or
//   VP8X) fill its length exactly.
// - HEIC: ISO-BMFF boxes by their lengths from an ftyp of an HEIF brand to the
//   end of the body, a meta box among them.
//
// Bytes after the end of a whole JPEG, PNG, GIF, BMP or WebP (a phone's
// trailer, a motion photo's video, padding) are allowed; a HEIC's boxes must
// reach the end of the body.
class PictureStructure {
public:
    PictureStructure();

    void append(std::string_view bytes);

    // What the body so far lacks to be a whole picture of a kind desktops take,
    // e.g. "a JPEG without its end marker"; nothing for a whole one. An empty
    // text for a body of no known kind.
    std::optional<std::string> problem() const;

    std::uintmax_t size() const { return size_; }

    // The kinds told apart, by their first bytes.
    enum class Kind { unknown, jpeg, png, gif, bmp, webp, heic, other };

private:
    void feed(std::string_view& bytes);
    void take_header();
    void take_jpeg();
    void take_png();
    void take_gif();
    void take_bmp();
    void take_webp();
    void take_heic();
    void scan_entropy_coded(std::string_view& bytes);
    void need(std::size_t bytes, int step);
    void skip_then(std::uintmax_t bytes, int step);
    void broken();
    // Whether more bytes may change the verdict.
    bool reading() const { return !whole_ && !broken_ && kind_ != Kind::other; }

    Kind kind_ = Kind::unknown;
    int step_ = 0;                // where the kind's reading stands
    std::size_t wanted_ = 0;      // header bytes the step reads
    std::string header_;          // the header bytes read so far
    std::uintmax_t skip_ = 0;     // bytes to pass over before the step
    bool entropy_coded_ = false;  // inside a JPEG scan's data
    bool after_ff_ = false;       // an 0xFF ended the last piece of scan data
    bool whole_ = false;          // the picture ended; what follows is trailing
    bool broken_ = false;         // the structure does not hold
    std::uintmax_t broken_at_ = 0;
    std::uintmax_t size_ = 0;      // bytes appended
    std::uintmax_t consumed_ = 0;  // bytes the reading has taken
    std::uintmax_t end_ = 0;       // where a RIFF ends, for WebP
    unsigned char marker_ = 0;     // the JPEG marker whose length is read
    bool seen_a_ = false;          // a JPEG frame, a PNG IDAT, a GIF image, an HEIC meta
    bool seen_b_ = false;          // a JPEG scan
};

// Whether a Content-Type names text (a login page, an error page): such an
// answer is not a picture whatever its bytes.
bool is_text_content_type(std::string_view content_type);

// What an answer that is not a whole picture of a kind desktops take was, for
// an error after kNotAPicture, e.g. "text/html, 78 bytes" or "image/jpeg, 4096
// bytes, a JPEG without its end marker"; nothing for a whole picture. A
// Content-Type of text/* is never a picture. `content_type` is empty when none
// was sent, and nothing for a stored file, whose description then starts with
// its size.
std::optional<std::string> why_not_a_picture(std::optional<std::string_view> content_type,
                                             const PictureStructure& body);

// The start of that description for an answer refused by its head alone.
std::string describe_answer(std::string_view content_type, std::optional<std::uintmax_t> length);

}  // namespace ombrel
