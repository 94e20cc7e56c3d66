#include "wallpaper/picture_record.h"

#include "base/log.h"
#include "base/utf8.h"
#include "platform/file_io.h"
#include "wallpaper/file_name_rule.h"

namespace ombrel {

namespace {

// Far more than a cache under its limit ever names.
constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;

constexpr std::string_view kHeading =
    "# Pictures Ombrel Wallpaper stored in this folder; only these are removed to make room.";
constexpr std::string_view kStoredEntry = "stored\t";
constexpr std::string_view kDesktopEntry = "desktop\t";

std::string record_path(const std::string& dir) { return dir + "/" + std::string(kPictureRecordFileName); }

}  // namespace

PictureRecord read_picture_record(const std::string& dir) {
    PictureRecord record;
    const auto text = platform::read_small_file(record_path(dir), kMaxRecordBytes);
    if (!text) return record;
    std::string_view rest = text.value();
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Names hold no control character, so neither a tab nor a line break.
        const auto entry = [&line](std::string_view kind) -> std::string {
            if (!line.starts_with(kind)) return {};
            std::string name(line.substr(kind.size()));
            return is_valid_utf8(name) && check_file_name(name) ? name : std::string();
        };
        if (std::string name = entry(kStoredEntry); !name.empty()) record.stored.insert(std::move(name));
        if (std::string name = entry(kDesktopEntry); !name.empty()) record.on_desktop = std::move(name);
    }
    if (!record.on_desktop.empty()) record.stored.insert(record.on_desktop);
    return record;
}

void write_picture_record(const std::string& dir, const PictureRecord& record) {
    std::string text(kHeading);
    text += '\n';
    for (const auto& name : record.stored) text.append(kStoredEntry).append(name).append("\n");
    if (!record.on_desktop.empty()) text.append(kDesktopEntry).append(record.on_desktop).append("\n");
    const std::string path = record_path(dir);
    if (const Status written = platform::replace_file_atomically(path, text, kPictureRecordTempPrefix); !written)
        LOG_WARN("Failed to save the list of stored wallpapers {}: {}", path, written.error());
}

void record_stored_picture(const std::string& dir, const std::string& file_name) {
    PictureRecord record = read_picture_record(dir);
    if (!record.stored.insert(file_name).second) return;
    write_picture_record(dir, record);
}

void record_desktop_picture(const std::string& dir, const std::string& file_name) {
    PictureRecord record = read_picture_record(dir);
    if (record.on_desktop == file_name) return;
    record.on_desktop = file_name;
    record.stored.insert(file_name);
    write_picture_record(dir, record);
}

}  // namespace ombrel
