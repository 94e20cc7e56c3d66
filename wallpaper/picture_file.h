#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "platform/file_io.h"
#include "platform/http_client.h"
#include "wallpaper/whole_picture.h"

namespace ombrel {

// Prefix of the temporary name a picture is written under before it takes its
// own name. A file left under it by a killed process is never a whole picture.
inline constexpr std::string_view kPartialPicturePrefix = ".ombrel-download-";

// Stores a picture's body as the file `path` while it arrives, whole or not at
// all: the bytes go to a new file beside it, which finish() syncs and renames
// over the name, so a failed or cut-off download, a crash, a kill or a full
// disk never leaves a truncated file under the picture's name (where the
// presence test would take it for the cached picture) and keeps an older
// picture under that name intact. Destroyed before finish() succeeds, it
// removes its temporary file.
//
// An answer without a 2xx status, or with a Content-Type of text, is refused
// before any of its body is taken; a body that is not a whole picture
// (whole_picture.h) fails finish() and never takes the name. An existing file
// keeps its permission bits; a new one gets 0666 before the umask; a symbolic
// link is followed as an in-place write would follow it. An entry that cannot
// be opened for writing (a directory, a name too long, no permission) fails as
// an in-place write would, before anything is created. Errors are the system's
// description.
class PictureFileReceiver : public platform::HttpBodyReceiver {
public:
    explicit PictureFileReceiver(std::string path) : path_(std::move(path)) {}

    Status start(const platform::HttpAnswerHead& head) override;
    Status append(std::string_view bytes) override;
    Status finish();

    // The length the answer announced, once its head is in.
    std::optional<std::size_t> announced_bytes() const { return announced_bytes_; }
    // How many bytes of the body arrived.
    std::uintmax_t received_bytes() const { return structure_.size(); }

private:
    std::string path_;
    platform::FileReplacement file_;
    std::string content_type_;
    std::optional<std::size_t> announced_bytes_;
    PictureStructure structure_;
};

}  // namespace ombrel
