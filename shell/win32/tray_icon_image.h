#pragma once

#include <windows.h>

#include "base/result.h"
#include "shell/icon.h"

namespace ombrel::shell::win32 {

// The drawing of the icon for a square of `pixels`: that size when it is drawn,
// else the smallest larger one (Windows scales it down), else the largest.
IconImage image_for_size(const Icon& icon, int pixels);

// The size of a notification-area icon at `dpi` (96 is 100 %): 16, 20, 24, 32 … pixels.
int notification_icon_pixels(unsigned dpi);

// The DPI of the monitor that shows the notification area (the task bar's), else
// of the primary monitor: what it is now, not what it was when the program started.
unsigned notification_area_dpi();

// The program's own icon (its icon resource 1) for a square of `pixels`, taken from
// the drawing of that size, else scaled down from a larger one; null when the
// program carries no icon. The caller destroys it.
HICON load_program_icon(int pixels);

// An icon handle holding the image's pixels with their alpha. The caller destroys it.
Result<HICON> make_icon_handle(const IconImage& image);

}  // namespace ombrel::shell::win32
