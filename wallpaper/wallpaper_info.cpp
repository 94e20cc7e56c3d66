#include "wallpaper/wallpaper_info.h"

#include <cstddef>
#include <iterator>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/float_text.h"
#include "base/format.h"
#include "base/lossy_utf8.h"
#include "base/quote.h"
#include "base/utf8.h"

namespace ombrel {

namespace {

using json = nlohmann::json;

// Walks the text like a plain pointer and remembers how far the JSON reader
// has read, so that errors raised by the decoder can name a line and column.
class TrackingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}

    reference operator*() const { return *at_; }
    TrackingIterator& operator++() {
        ++at_;
        if (at_ > *furthest_) *furthest_ = at_;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const TrackingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_;
    const char** furthest_;
};

// "line L column C" of the last byte of [begin, end), counted as the reader
// counts: lines from 1, columns from 1 at the first byte of a line.
std::string position_text(const char* begin, const char* end) {
    std::size_t line = 1;
    std::size_t column = 0;
    for (const char* p = begin; p < end; ++p) {
        if (*p == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return format_message("line {} column {}", line, column);
}

// The shortest text of the number, with ".0" added to a whole number written without an exponent.
std::string float_text(double value) {
    std::string text = shortest_float_text(value);
    if (text.find_first_of(".eEni") == std::string::npos) text += ".0";
    return text;
}

// Builds the record from the reader's events and stops the reader at the first
// event that cannot belong to a WallpaperInfo.
class WallpaperInfoSax {
public:
    WallpaperInfoSax(const char* begin, const char** furthest) : begin_(begin), furthest_(furthest) {}

    bool null() { return scalar("null", std::nullopt); }
    bool boolean(bool value) { return scalar(value ? "boolean `true`" : "boolean `false`", std::nullopt); }
    bool number_integer(json::number_integer_t value) {
        return scalar(format_message("integer `{}`", value), std::nullopt, true);
    }
    bool number_unsigned(json::number_unsigned_t value) {
        return scalar(format_message("integer `{}`", value), std::nullopt, true);
    }
    bool number_float(json::number_float_t value, const json::string_t&) {
        return scalar(format_message("floating point `{}`", float_text(value)), std::nullopt, true);
    }
    bool string(json::string_t& value) { return scalar(format_message("string {}", quote_text(value)), value); }
    bool binary(json::binary_t&) { return scalar("byte array", std::nullopt); }

    bool start_object(std::size_t) { return open_container(Shape::object); }
    bool end_object() { return close_container(); }
    bool start_array(std::size_t) { return open_container(Shape::array); }
    bool end_array() { return close_container(); }

    bool key(json::string_t& name) {
        number_lookahead_ = false;
        if (depth_ != 1) return true;  // inside a member that is ignored
        if (name == "file_name") {
            current_ = Field::file_name;
            if (file_name_) return fail("duplicate field `file_name`");
        } else if (name == "url") {
            current_ = Field::url;
            if (url_) return fail("duplicate field `url`");
        } else {
            current_ = Field::other;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // The reader's text starts with its own exception id in brackets; the rest is the description.
        std::string_view text = error.what();
        if (!text.empty() && text.front() == '[') {
            const auto close = text.find("] ");
            if (close != std::string_view::npos) text.remove_prefix(close + 2);
        }
        // The reader quotes the bytes it last read and may cut a character in two.
        error_ = decode_utf8_lossy(text);
        return false;
    }

    const std::optional<std::string>& error() const { return error_; }
    WallpaperInfo take() { return WallpaperInfo{std::move(*file_name_), std::move(*url_)}; }

private:
    enum class Shape { none, object, array };
    enum class Field { other, file_name, url };

    // A string, number, boolean or null. `value` is set for strings only.
    // A number has made the reader look one character past it, unless the text ended there.
    bool scalar(const std::string& described, const std::optional<std::string>& value, bool number = false) {
        number_lookahead_ = number;
        if (depth_ == 0) return fail(format_message("invalid type: {}, expected struct WallpaperInfo", described));
        if (depth_ > 1) return true;
        if (shape_ == Shape::object) {
            if (current_ == Field::other) return true;
            if (!value) return fail(format_message("invalid type: {}, expected a string", described));
            (current_ == Field::file_name ? file_name_ : url_) = *value;
            return true;
        }
        return element(described, value);
    }

    bool element(const std::string& described, const std::optional<std::string>& value) {
        ++elements_;
        if (elements_ > 2)
            return fail("array holds more than 2 elements, expected struct WallpaperInfo with 2 elements");
        if (!value) return fail(format_message("invalid type: {}, expected a string", described));
        (elements_ == 1 ? file_name_ : url_) = *value;
        return true;
    }

    bool open_container(Shape shape) {
        number_lookahead_ = false;
        const char* described = shape == Shape::object ? "map" : "sequence";
        if (depth_ == 0) {
            shape_ = shape;
        } else if (depth_ == 1 && (shape_ == Shape::array || current_ != Field::other)) {
            if (shape_ == Shape::array) return element(described, std::nullopt);
            return fail(format_message("invalid type: {}, expected a string", described));
        }
        ++depth_;
        return true;
    }

    bool close_container() {
        number_lookahead_ = false;
        --depth_;
        if (depth_ != 0) return true;
        if (shape_ == Shape::object) {
            if (!file_name_) return fail("missing field `file_name`");
            if (!url_) return fail("missing field `url`");
            return true;
        }
        if (elements_ < 2)
            return fail(format_message("invalid length {}, expected struct WallpaperInfo with 2 elements", elements_));
        return true;
    }

    // Stops the reader with `text` followed by where reading stopped.
    bool fail(const std::string& text) {
        const char* end = *furthest_;
        if (number_lookahead_ && end > begin_) {
            const char last = end[-1];
            const bool part_of_number =
                (last >= '0' && last <= '9') || last == '.' || last == 'e' || last == 'E' || last == '+' || last == '-';
            if (!part_of_number) --end;
        }
        error_ = format_message("{} at {}", text, position_text(begin_, end));
        return false;
    }

    const char* begin_;
    const char** furthest_;
    Shape shape_ = Shape::none;
    int depth_ = 0;
    Field current_ = Field::other;
    std::size_t elements_ = 0;
    bool number_lookahead_ = false;
    std::optional<std::string> file_name_;
    std::optional<std::string> url_;
    std::optional<std::string> error_;
};

// The reader's complaint about a text that ended before the value did.
bool is_end_of_input_error(std::string_view error) {
    return error.find("unexpected end of input") != std::string_view::npos;
}

}  // namespace

Result<WallpaperInfo> decode_wallpaper_info(std::string_view body) {
    if (!is_valid_utf8(body)) return make_error("response body is not valid UTF-8");

    const char* begin = body.data();
    const char* furthest = begin;
    WallpaperInfoSax sax(begin, &furthest);
    bool complete = false;
    try {
        complete =
            json::sax_parse(TrackingIterator(begin, &furthest), TrackingIterator(begin + body.size(), &furthest), &sax);
    } catch (const std::exception& error) {
        return make_error(decode_utf8_lossy(error.what()));
    }
    // The reader takes a NUL byte where a token may start for the end of the
    // text (a habit of reading C strings): it would accept a record followed by
    // a NUL and anything at all, or call a NUL inside a value a premature end.
    // No JSON text holds a raw NUL, so the NUL itself is the fault. (A NUL
    // inside a string the reader reports as a control character.)
    const bool stopped_at_nul = furthest > begin && furthest[-1] == '\0';
    if (stopped_at_nul && (complete ? !sax.error() : sax.error() && is_end_of_input_error(*sax.error())))
        return make_error(format_message("unexpected NUL byte at {}", position_text(begin, furthest)));
    if (!complete || sax.error()) return make_error(sax.error().value_or("invalid JSON"));
    return sax.take();
}

}  // namespace ombrel
