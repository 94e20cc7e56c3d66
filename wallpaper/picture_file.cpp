#include "wallpaper/picture_file.h"

#include "base/format.h"

namespace ombrel {

Status PictureFileReceiver::start(long status, std::optional<std::size_t> /*content_length*/) {
    if (status < 200 || status > 299)
        return make_error(format_message("picture request failed with HTTP status {}", status));
    return file_.open(path_, kPartialPicturePrefix);
}

Status PictureFileReceiver::append(std::string_view bytes) { return file_.append(bytes); }

Status PictureFileReceiver::finish() { return file_.commit(); }

}  // namespace ombrel
