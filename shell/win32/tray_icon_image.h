#pragma once

#include <windows.h>

#include "base/result.h"
#include "shell/icon.h"

namespace ombrel::shell::win32 {

// The drawing of the icon for a square of `pixels`: that size when it is drawn,
// else the smallest larger one (Windows scales it down), else the largest.
IconImage image_for_size(const Icon& icon, int pixels);

// An icon handle holding the image's pixels with their alpha. The caller destroys it.
Result<HICON> make_icon_handle(const IconImage& image);

}  // namespace ombrel::shell::win32
