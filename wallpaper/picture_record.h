#pragma once

#include <set>
#include <string>
#include <string_view>

namespace ombrel {

// The file in the data directory that names the pictures this program stored
// there, and the one it last set on the desktop. Only the pictures it names are
// ever removed to make room: a file the user put in the folder, and the pictures
// of versions before the record, stay.
inline constexpr std::string_view kPictureRecordFileName = "stored_pictures.txt";
// Start of the name of its temporary file while it is replaced.
inline constexpr std::string_view kPictureRecordTempPrefix = ".stored_pictures.txt.tmp-";

struct PictureRecord {
    std::set<std::string> stored;  // file names of the pictures stored by this program
    std::string on_desktop;        // the picture last set on the desktop; empty: not known
};

// The record of `dir`. A record that is missing or cannot be read names nothing;
// lines that are not a picture's entry, and names that are not UTF-8 text the
// file-name rule accepts, are passed over.
PictureRecord read_picture_record(const std::string& dir);

// Adds a picture just stored under `file_name`. A record that cannot be written
// is logged: the picture then stays, as one stored by an older version would.
void record_stored_picture(const std::string& dir, const std::string& file_name);

// Notes `file_name` as the picture on the desktop (and as stored).
void record_desktop_picture(const std::string& dir, const std::string& file_name);

// Writes the record whole, through a temporary file renamed over it, so a crash
// or a full disk leaves the old record or the new one. Logs a failure.
void write_picture_record(const std::string& dir, const PictureRecord& record);

}  // namespace ombrel
