#include "state/config_file.h"

#include <cstddef>
#include <exception>

#include <nlohmann/json.hpp>

#include "base/log.h"
#include "base/utf8.h"
#include "platform/file_io.h"
#include "state/data_directory.h"

namespace ombrel {

namespace {

using nlohmann::json;

// Walks the parse events and keeps only what decides the outcome: the shape of
// the top-level value and the string found for `refresh_mode`. Seeing the
// events (rather than a built object) is what reveals a repeated key.
class SettingsReader {
public:
    std::optional<std::string> result() const {
        if (broken_) return std::nullopt;
        if (top_ == Top::object && refresh_mode_keys_ == 1) return value_;
        if (top_ == Top::array && array_items_ == 1) return value_;
        return std::nullopt;
    }

    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number_integer(json::number_integer_t) { return scalar(); }
    bool number_unsigned(json::number_unsigned_t) { return scalar(); }
    bool number_float(json::number_float_t, const json::string_t&) { return scalar(); }
    bool binary(json::binary_t&) { return scalar(); }

    bool string(json::string_t& text) {
        if (depth_ == 1 && (top_ == Top::array || awaiting_value_)) value_ = text;
        return scalar();
    }

    bool start_object(std::size_t) { return open(Top::object); }
    bool start_array(std::size_t) { return open(Top::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& name) {
        if (depth_ == 1 && name == "refresh_mode") {
            ++refresh_mode_keys_;
            awaiting_value_ = true;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        broken_ = true;
        return false;
    }

private:
    enum class Top { none, object, array, scalar };

    // A value sitting directly in the top-level container.
    void counts_as_item() {
        if (depth_ != 1) return;
        if (top_ == Top::array) {
            ++array_items_;
            return;
        }
        awaiting_value_ = false;
    }

    bool scalar() {
        if (depth_ == 0) top_ = Top::scalar;
        counts_as_item();
        // A non-string value of refresh_mode or in the array is seen here
        // without a string having been recorded for it.
        return true;
    }

    bool open(Top kind) {
        if (depth_ == 0) top_ = kind;
        if (depth_ == 1) {
            if (top_ == Top::array) ++array_items_;
            if (awaiting_value_) broken_ = true;
            awaiting_value_ = false;
        }
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        return true;
    }

    Top top_ = Top::none;
    int depth_ = 0;
    int refresh_mode_keys_ = 0;
    int array_items_ = 0;
    bool awaiting_value_ = false;
    bool broken_ = false;
    std::optional<std::string> value_;
};

// The largest valid file is a few dozen bytes; this leaves room for any hand edit.
constexpr std::size_t kConfigFileLimitBytes = std::size_t{64} * 1024;

Result<std::string> config_path(const DataDirectory& directory) {
    auto dir = get_app_dir(directory);
    if (!dir) return dir;
    return join_path(dir.value(), kConfigFileName);
}

// Replaced as a whole, so a crash or a full disk mid-write never leaves the
// user's choice truncated or empty.
Status write_config_file(const std::string& path, std::string_view text) {
    return platform::replace_file_atomically(path, text);
}

}  // namespace

std::string config_file_text(RefreshMode mode) {
    std::string text = "{\n  \"refresh_mode\": \"";
    text.append(to_text(mode));
    text.append("\"\n}");
    return text;
}

std::optional<std::string> parse_refresh_mode_text(std::string_view text) {
    // A byte order mark is not JSON whitespace, though the parser would skip it.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    // Nor is a NUL byte, which no JSON text holds; but the reader takes one
    // where a token may start for the end of the text, and would accept a
    // document followed by a NUL and anything at all.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    SettingsReader reader;
    try {
        const bool parsed = json::sax_parse(text, &reader, json::input_format_t::json,
                                            /*strict=*/true, /*ignore_comments=*/false);
        if (!parsed) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return reader.result();
}

RefreshMode load_config(const DataDirectory& directory) {
    auto path = config_path(directory);
    if (!path || !platform::path_exists(path.value())) return RefreshMode::none;
    auto content = platform::read_small_file(path.value(), kConfigFileLimitBytes);
    if (!content || !is_valid_utf8(content.value())) return RefreshMode::none;
    auto mode_text = parse_refresh_mode_text(content.value());
    if (!mode_text) return RefreshMode::none;

    const RefreshMode mode = refresh_mode_from_text(*mode_text);
    LOG_INFO("Loaded config: refresh_mode = {}", to_text(mode));
    return mode;
}

bool save_config(const DataDirectory& directory, RefreshMode mode) {
    const std::string text = config_file_text(mode);
    auto path = config_path(directory);
    Status saved = path ? write_config_file(path.value(), text) : Status(path.error_record());
    if (saved)
        LOG_INFO("Saved config: refresh_mode = {}", to_text(mode));
    else
        LOG_ERROR("Failed to save config: {}", saved.error());
    return saved.ok();
}

}  // namespace ombrel
