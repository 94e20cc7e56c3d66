#include "wallpaper/picture_file.h"

#include "platform/file_io.h"

namespace ombrel {

Status store_picture(const std::string& path, std::string_view bytes) {
    return platform::replace_file_atomically(path, bytes, kPartialPicturePrefix);
}

}  // namespace ombrel
