#include "wallpaper/picture_file.h"

#include "base/format.h"

namespace ombrel {

Status PictureFileReceiver::start(const platform::HttpAnswerHead& head) {
    if (head.status < 200 || head.status > 299)
        return make_error(format_message("picture request failed with HTTP status {}", head.status));
    announced_bytes_ = head.content_length;
    // A login page of a captive portal, an error page: whatever its bytes, not a picture.
    if (is_text_content_type(head.content_type)) {
        std::optional<std::uintmax_t> length;
        if (head.content_length) length = *head.content_length;
        return make_error(std::string(kNotAPicture) + describe_answer(head.content_type, length));
    }
    content_type_ = head.content_type;
    return file_.open(path_, kPartialPicturePrefix);
}

Status PictureFileReceiver::append(std::string_view bytes) {
    structure_.append(bytes);
    return file_.append(bytes);
}

Status PictureFileReceiver::finish() {
    if (const auto problem = why_not_a_picture(content_type_, structure_))
        return make_error(std::string(kNotAPicture) + *problem);
    return file_.commit();
}

}  // namespace ombrel
