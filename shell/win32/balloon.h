#pragma once

#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <string>

#include "shell/notice.h"

namespace ombrel::shell::win32 {

// Makes `data` (the icon's cbSize, hWnd and uID already set) a balloon
// notification of the notice for NIM_MODIFY: title and text cut to what the
// structure holds, never inside a surrogate pair, with the picture `picture`
// (NIIF_WARNING: something to act on; NIIF_INFO: news only). Windows has
// nothing to open on a click here: the text says what to do.
void fill_balloon(NOTIFYICONDATAW& data, const Notice& notice, DWORD picture = NIIF_WARNING);

// `text` cut to at most `capacity - 1` UTF-16 units, never between a surrogate pair.
std::wstring cut_utf16(std::wstring text, std::size_t capacity);

}  // namespace ombrel::shell::win32
