#include "wallpaper/whole_picture.h"

#include <algorithm>
#include <array>

#include "base/format.h"

namespace ombrel {

namespace {

using namespace std::string_view_literals;
using Kind = PictureStructure::Kind;

constexpr std::string_view kJpegStart = "\xFF\xD8\xFF"sv;
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n"sv;
// The brands an HEIF file of HEVC pictures names first in its ftyp box.
constexpr std::array<std::string_view, 10> kHeicBrands = {"heic", "heix", "heim", "heis", "hevc",
                                                          "hevx", "hevm", "hevs", "mif1", "msf1"};
// Bytes that tell every kind apart: the longest signature, an ftyp box's size, type and brand.
constexpr std::size_t kKindBytes = 12;
// Longer types are cut in the description: they come from the network.
constexpr std::size_t kShownTypeChars = 64;

// Where each kind's reading stands: the header it reads next, or what it does
// once the bytes it passes over are behind it.
enum Step : int {
    kind_bytes,
    jpeg_start,
    jpeg_marker,
    jpeg_code,
    jpeg_length,
    jpeg_scan,
    png_signature,
    png_first_chunk,
    png_chunk,
    png_end,
    gif_header,
    gif_block,
    gif_image,
    gif_code_size,
    gif_extension_label,
    gif_sub_block,
    bmp_header,
    bmp_end,
    webp_header,
    webp_first_chunk,
    webp_chunk,
    webp_next,
    heic_first_box,
    heic_box,
    heic_large_size,
};

std::uint32_t big_endian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint32_t little_endian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

bool is_heic(std::string_view head) {
    if (head.size() < kKindBytes || head.substr(4, 4) != "ftyp") return false;
    return std::find(kHeicBrands.begin(), kHeicBrands.end(), head.substr(8, 4)) != kHeicBrands.end();
}

// The kind the first bytes name; unknown while too few are in to tell.
Kind kind_of(std::string_view head) {
    if (head.starts_with(kJpegStart)) return Kind::jpeg;
    if (head.starts_with(kPngSignature)) return Kind::png;
    if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return Kind::gif;
    if (head.starts_with("BM")) return Kind::bmp;
    if (head.starts_with("RIFF") && head.size() >= kKindBytes && head.substr(8, 4) == "WEBP") return Kind::webp;
    if (is_heic(head)) return Kind::heic;
    return head.size() < kKindBytes ? Kind::unknown : Kind::other;
}

const char* name_of(Kind kind) {
    switch (kind) {
        case Kind::jpeg: return "a JPEG";
        case Kind::png: return "a PNG";
        case Kind::gif: return "a GIF";
        case Kind::bmp: return "a BMP";
        case Kind::webp: return "a WebP";
        case Kind::heic: return "an HEIC";
        case Kind::unknown:
        case Kind::other: break;
    }
    return "";
}

// What a body of the kind that ends before its picture does lacks.
std::string cut_short(Kind kind) {
    switch (kind) {
        case Kind::jpeg: return "a JPEG without its end marker";
        case Kind::png: return "a PNG without its IEND chunk";
        case Kind::gif: return "a GIF without its trailer";
        case Kind::bmp: return "a BMP shorter than its file-size field";
        case Kind::webp: return "a WebP shorter than its RIFF length";
        case Kind::heic: return "an HEIC whose last box is cut short";
        case Kind::unknown:
        case Kind::other: break;
    }
    return "";
}

bool is_jpeg_frame(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool is_chunk_type(std::string_view type) {
    return std::all_of(type.begin(), type.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool is_bmp_header_size(std::uint32_t bytes) {
    constexpr std::array<std::uint32_t, 8> kSizes = {12, 16, 40, 52, 56, 64, 108, 124};
    return std::find(kSizes.begin(), kSizes.end(), bytes) != kSizes.end();
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The media type of a Content-Type value, lower case, without parameters or blanks.
std::string media_type(std::string_view content_type) {
    content_type = content_type.substr(0, content_type.find(';'));
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!content_type.empty() && blank(content_type.front())) content_type.remove_prefix(1);
    while (!content_type.empty() && blank(content_type.back())) content_type.remove_suffix(1);
    std::string type;
    for (const char c : content_type) type += lower(c);
    return type;
}

std::string byte_count(std::uintmax_t bytes) { return format_message(bytes == 1 ? "{} byte" : "{} bytes", bytes); }

}  // namespace

PictureStructure::PictureStructure() { need(1, kind_bytes); }

void PictureStructure::append(std::string_view bytes) {
    size_ += bytes.size();
    while (!bytes.empty() && reading()) feed(bytes);
}

void PictureStructure::feed(std::string_view& bytes) {
    if (skip_ > 0) {
        const std::size_t passed = static_cast<std::size_t>(std::min<std::uintmax_t>(skip_, bytes.size()));
        skip_ -= passed;
        consumed_ += passed;
        bytes.remove_prefix(passed);
        if (skip_ == 0 && wanted_ == 0) take_header();
        return;
    }
    if (entropy_coded_) {
        scan_entropy_coded(bytes);
        return;
    }
    const std::size_t taken = std::min(wanted_ - header_.size(), bytes.size());
    header_.append(bytes.substr(0, taken));
    consumed_ += taken;
    bytes.remove_prefix(taken);
    if (header_.size() == wanted_) take_header();
}

void PictureStructure::need(std::size_t bytes, int step) {
    skip_then(0, step);
    wanted_ = bytes;
}

// Passes over `bytes`, then reads the header of `step` (set by need()), or
// takes the step at once when it reads none.
void PictureStructure::skip_then(std::uintmax_t bytes, int step) {
    step_ = step;
    skip_ = bytes;
    wanted_ = 0;
    header_.clear();
}

void PictureStructure::broken() {
    broken_ = true;
    broken_at_ = consumed_ - header_.size();
}

void PictureStructure::take_header() {
    switch (kind_) {
        case Kind::unknown: {
            kind_ = kind_of(header_);
            if (kind_ == Kind::unknown) {
                ++wanted_;  // one more byte may tell
                return;
            }
            // Read again from the start, now as the kind.
            const std::string head = header_;
            consumed_ = 0;
            switch (kind_) {
                case Kind::jpeg: need(2, jpeg_start); break;
                case Kind::png: need(8, png_signature); break;
                case Kind::gif: need(13, gif_header); break;
                case Kind::bmp: need(18, bmp_header); break;
                case Kind::webp: need(12, webp_header); break;
                case Kind::heic: need(8, heic_first_box); break;
                case Kind::unknown:
                case Kind::other: return;
            }
            std::string_view rest = head;
            while (!rest.empty() && reading()) feed(rest);
            return;
        }
        case Kind::jpeg: take_jpeg(); return;
        case Kind::png: take_png(); return;
        case Kind::gif: take_gif(); return;
        case Kind::bmp: take_bmp(); return;
        case Kind::webp: take_webp(); return;
        case Kind::heic: take_heic(); return;
        case Kind::other: return;
    }
}

void PictureStructure::take_jpeg() {
    const auto byte = [this](std::size_t at) { return static_cast<unsigned char>(header_[at]); };
    switch (step_) {
        case jpeg_start:
            if (byte(0) != 0xFF || byte(1) != 0xD8) return broken();
            return need(1, jpeg_marker);
        case jpeg_marker:
            if (byte(0) != 0xFF) return broken();
            return need(1, jpeg_code);
        case jpeg_code: {
            const unsigned char marker = byte(0);
            if (marker == 0xFF) return need(1, jpeg_code);  // fill bytes before a marker
            if (marker == 0xD9) {
                if (!seen_a_ || !seen_b_) return broken();
                whole_ = true;
                return;
            }
            // Markers without a length: restarts, and TEM.
            if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) return need(1, jpeg_marker);
            if (marker == 0x00 || marker == 0xD8) return broken();
            if (is_jpeg_frame(marker)) seen_a_ = true;
            if (marker == 0xDA) seen_b_ = true;
            marker_ = marker;
            return need(2, jpeg_length);
        }
        case jpeg_length: {
            const std::uint32_t length = big_endian(header_, 0, 2);
            if (length < 2) return broken();
            if (marker_ == 0xDA) {
                skip_then(length - 2, jpeg_scan);
                if (skip_ == 0) take_header();
                return;
            }
            skip_then(length - 2, jpeg_marker);
            wanted_ = 1;
            return;
        }
        case jpeg_scan:
            entropy_coded_ = true;
            after_ff_ = false;
            return;
        default: return broken();
    }
}

// The data of a scan runs until a marker other than a restart or a stuffed 0xFF 0x00.
void PictureStructure::scan_entropy_coded(std::string_view& bytes) {
    while (!bytes.empty()) {
        if (after_ff_) {
            const auto code = static_cast<unsigned char>(bytes.front());
            bytes.remove_prefix(1);
            ++consumed_;
            if (code == 0xFF) continue;
            after_ff_ = false;
            if (code == 0x00 || (code >= 0xD0 && code <= 0xD7)) continue;
            entropy_coded_ = false;
            header_.assign(1, static_cast<char>(code));
            step_ = jpeg_code;
            wanted_ = 1;
            take_jpeg();
            return;
        }
        const std::size_t mark = bytes.find('\xFF');
        if (mark == std::string_view::npos) {
            consumed_ += bytes.size();
            bytes = {};
            return;
        }
        consumed_ += mark + 1;
        bytes.remove_prefix(mark + 1);
        after_ff_ = true;
    }
}

void PictureStructure::take_png() {
    switch (step_) {
        case png_signature:
            if (header_ != kPngSignature) return broken();
            return need(8, png_first_chunk);
        case png_first_chunk:
        case png_chunk: {
            const std::uint32_t length = big_endian(header_, 0, 4);
            const std::string_view type = std::string_view(header_).substr(4, 4);
            if (length > 0x7FFFFFFFU || !is_chunk_type(type)) return broken();
            if (step_ == png_first_chunk && (type != "IHDR" || length != 13)) return broken();
            if (type == "IDAT") seen_a_ = true;
            if (type == "IEND") {
                if (!seen_a_) return broken();
                skip_then(std::uintmax_t{length} + 4, png_end);
                return;
            }
            skip_then(std::uintmax_t{length} + 4, png_chunk);
            wanted_ = 8;
            return;
        }
        case png_end: whole_ = true; return;
        default: return broken();
    }
}

void PictureStructure::take_gif() {
    const auto byte = [this](std::size_t at) { return static_cast<unsigned char>(header_[at]); };
    // A colour table's bytes when the flags say there is one.
    const auto table = [](unsigned char flags) -> std::uintmax_t {
        return (flags & 0x80) != 0 ? std::uintmax_t{3} << ((flags & 7) + 1) : 0;
    };
    switch (step_) {
        case gif_header:
            skip_then(table(byte(10)), gif_block);
            wanted_ = 1;
            return;
        case gif_block:
            if (byte(0) == 0x2C) return need(9, gif_image);
            if (byte(0) == 0x21) return need(1, gif_extension_label);
            if (byte(0) == 0x3B && seen_a_) {
                whole_ = true;
                return;
            }
            return broken();
        case gif_image:
            skip_then(table(byte(8)), gif_code_size);
            wanted_ = 1;
            return;
        case gif_code_size:
            if (byte(0) < 1 || byte(0) > 12) return broken();
            seen_a_ = true;
            return need(1, gif_sub_block);
        case gif_extension_label: return need(1, gif_sub_block);
        case gif_sub_block:
            if (byte(0) == 0) return need(1, gif_block);
            skip_then(byte(0), gif_sub_block);
            wanted_ = 1;
            return;
        default: return broken();
    }
}

void PictureStructure::take_bmp() {
    if (step_ == bmp_end) {
        whole_ = true;
        return;
    }
    const std::uint32_t file_size = little_endian32(header_, 2);
    const std::uint32_t pixels_at = little_endian32(header_, 10);
    const std::uint32_t info_size = little_endian32(header_, 14);
    if (!is_bmp_header_size(info_size) || file_size < 14 + info_size || pixels_at < 14 + info_size ||
        pixels_at >= file_size)
        return broken();
    skip_then(file_size - 18, bmp_end);
    if (skip_ == 0) take_header();
}

void PictureStructure::take_webp() {
    switch (step_) {
        case webp_header: {
            const std::uint32_t riff_size = little_endian32(header_, 4);
            if (riff_size < 4 + 8) return broken();
            end_ = std::uintmax_t{riff_size} + 8;
            return need(8, webp_first_chunk);
        }
        case webp_first_chunk:
        case webp_chunk: {
            const std::string_view type = std::string_view(header_).substr(0, 4);
            if (step_ == webp_first_chunk && type != "VP8 " && type != "VP8L" && type != "VP8X") return broken();
            const std::uintmax_t length = little_endian32(header_, 4);
            // Odd chunks are padded to an even length, but a writer may leave out the last one's pad byte.
            const std::uintmax_t padded = consumed_ + length == end_ ? length : length + (length & 1);
            if (consumed_ + padded > end_) return broken();
            skip_then(padded, webp_next);
            if (skip_ == 0) take_header();
            return;
        }
        case webp_next:
            if (consumed_ == end_) {
                whole_ = true;
                return;
            }
            if (consumed_ + 8 > end_) return broken();
            return need(8, webp_chunk);
        default: return broken();
    }
}

void PictureStructure::take_heic() {
    switch (step_) {
        case heic_first_box:
        case heic_box: {
            const std::uint32_t size = big_endian(header_, 0, 4);
            const std::string_view type = std::string_view(header_).substr(4, 4);
            if (step_ == heic_first_box && type != "ftyp") return broken();
            if (type == "meta") seen_a_ = true;
            if (size == 1) return need(8, heic_large_size);
            if (size == 0) {
                // The last box, to the end of the file.
                if (!seen_a_) return broken();
                whole_ = true;
                return;
            }
            if (size < 8) return broken();
            skip_then(size - 8, heic_box);
            wanted_ = 8;
            return;
        }
        case heic_large_size: {
            const std::uintmax_t size = (std::uintmax_t{big_endian(header_, 0, 4)} << 32) | big_endian(header_, 4, 4);
            if (size < 16) return broken();
            skip_then(size - 16, heic_box);
            wanted_ = 8;
            return;
        }
        default: return broken();
    }
}

std::optional<std::string> PictureStructure::problem() const {
    const Kind kind = kind_ == Kind::unknown ? kind_of(header_) : kind_;
    if (kind == Kind::unknown || kind == Kind::other) return std::string();
    if (broken_) return format_message("{} whose structure breaks at byte {}", name_of(kind), broken_at_);
    if (whole_) return std::nullopt;
    // An HEIC ends with the body, where one box ends and no other begins.
    if (kind == Kind::heic && kind_ == Kind::heic && step_ == heic_box && header_.empty() && skip_ == 0 && seen_a_)
        return std::nullopt;
    return cut_short(kind);
}

bool is_text_content_type(std::string_view content_type) { return media_type(content_type).starts_with("text/"); }

std::string describe_answer(std::string_view content_type, std::optional<std::uintmax_t> length) {
    std::string type = media_type(content_type);
    if (type.empty()) type = "no Content-Type";
    if (type.size() > kShownTypeChars) type = type.substr(0, kShownTypeChars) + "...";
    if (!length) return type;
    return type + ", " + byte_count(*length);
}

std::optional<std::string> why_not_a_picture(std::optional<std::string_view> content_type,
                                             const PictureStructure& body) {
    const std::string what = content_type ? describe_answer(*content_type, body.size()) : byte_count(body.size());
    if (content_type && is_text_content_type(*content_type)) return what;
    const auto problem = body.problem();
    if (!problem) return std::nullopt;
    if (problem->empty()) return what;
    return what + ", " + *problem;
}

}  // namespace ombrel
