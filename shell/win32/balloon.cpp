#include "shell/win32/balloon.h"

#include <cwchar>

#include "platform/windows_text.h"

namespace ombrel::shell::win32 {

std::wstring cut_utf16(std::wstring text, std::size_t capacity) {
    if (capacity == 0) return {};
    if (text.size() < capacity) return text;
    std::size_t keep = capacity - 1;
    // A high surrogate whose low half would be cut off goes too.
    if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
    text.resize(keep);
    return text;
}

void fill_balloon(NOTIFYICONDATAW& data, const Notice& notice, DWORD picture) {
    data.uFlags |= NIF_INFO;
    const std::wstring title = cut_utf16(platform::to_wide(notice.title), std::size(data.szInfoTitle));
    const std::wstring body = cut_utf16(platform::to_wide(notice.body), std::size(data.szInfo));
    std::wmemcpy(data.szInfoTitle, title.c_str(), title.size() + 1);
    std::wmemcpy(data.szInfo, body.c_str(), body.size() + 1);
    data.dwInfoFlags = picture;
}

}  // namespace ombrel::shell::win32
