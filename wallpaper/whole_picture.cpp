#include "wallpaper/whole_picture.h"

#include <array>

#include "base/format.h"

namespace ombrel {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kJpegStart = "\xFF\xD8\xFF"sv;
constexpr std::string_view kJpegEnd = "\xFF\xD9"sv;
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n"sv;
// An empty IEND chunk: its length, its type and its CRC.
constexpr std::string_view kPngEnd = "\0\0\0\0IEND\xAE\x42\x60\x82"sv;
// The brands an HEIF file of HEVC pictures names first in its ftyp box.
constexpr std::array<std::string_view, 10> kHeicBrands = {"heic", "heix", "heim", "heis", "hevc",
                                                          "hevx", "hevm", "hevs", "mif1", "msf1"};
// A BMP's file header and the smallest header of its picture.
constexpr std::uintmax_t kSmallestBmp = 14 + 12;
// Longer types are cut in the description: they come from the network.
constexpr std::size_t kShownTypeChars = 64;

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

// The tail without the zero bytes some writers pad a picture with.
std::string_view without_padding(std::string_view tail) {
    const std::size_t last = tail.find_last_not_of('\0');
    return last == std::string_view::npos ? std::string_view() : tail.substr(0, last + 1);
}

bool is_heic(std::string_view head) {
    if (head.size() < 12 || head.substr(4, 4) != "ftyp") return false;
    for (const auto brand : kHeicBrands)
        if (head.substr(8, 4) == brand) return true;
    return false;
}

// Whether the head is of a kind known by its signature alone.
bool has_whole_signature(const PictureEnds& ends) {
    const std::string_view head = ends.head;
    return head.starts_with("GIF87a") || head.starts_with("GIF89a") ||
           (head.starts_with("BM") && ends.size >= kSmallestBmp) ||
           (head.starts_with("RIFF") && head.size() >= 12 && head.substr(8, 4) == "WEBP") || is_heic(head);
}

std::string byte_count(std::uintmax_t bytes) { return format_message(bytes == 1 ? "{} byte" : "{} bytes", bytes); }

}  // namespace

void PictureEndsCollector::append(std::string_view bytes) {
    size_ += bytes.size();
    if (head_.size() < kPictureHeadBytes) head_.append(bytes.substr(0, kPictureHeadBytes - head_.size()));
    if (bytes.size() >= kPictureTailBytes) {
        tail_.assign(bytes.substr(bytes.size() - kPictureTailBytes));
        return;
    }
    tail_.append(bytes);
    // Trimmed only now and then, so a body that comes in small pieces is not moved for each.
    if (tail_.size() >= 2 * kPictureTailBytes) tail_.erase(0, tail_.size() - kPictureTailBytes);
}

PictureEnds PictureEndsCollector::ends() const {
    PictureEnds ends;
    ends.head = head_;
    const std::size_t kept = tail_.size() < kPictureTailBytes ? tail_.size() : kPictureTailBytes;
    ends.tail = tail_.substr(tail_.size() - kept);
    ends.size = size_;
    return ends;
}

bool is_text_content_type(std::string_view content_type) { return media_type(content_type).starts_with("text/"); }

std::string describe_answer(std::string_view content_type, std::optional<std::uintmax_t> length) {
    std::string type = media_type(content_type);
    if (type.empty()) type = "no Content-Type";
    if (type.size() > kShownTypeChars) type = type.substr(0, kShownTypeChars) + "...";
    if (!length) return type;
    return type + ", " + byte_count(*length);
}

std::optional<std::string> why_not_a_picture(std::optional<std::string_view> content_type, const PictureEnds& ends) {
    const std::string what = content_type ? describe_answer(*content_type, ends.size) : byte_count(ends.size);
    if (content_type && is_text_content_type(*content_type)) return what;
    const std::string_view head = ends.head;
    const std::string_view end = without_padding(ends.tail);
    if (head.starts_with(kJpegStart)) {
        if (end.ends_with(kJpegEnd)) return std::nullopt;
        return what + ", a JPEG without its end marker";
    }
    if (head.starts_with(kPngSignature)) {
        if (end.ends_with(kPngEnd)) return std::nullopt;
        return what + ", a PNG without its IEND chunk";
    }
    if (has_whole_signature(ends)) return std::nullopt;
    return what;
}

}  // namespace ombrel
