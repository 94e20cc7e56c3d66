#pragma once

#include <windows.h>

#include "base/result.h"
#include "shell/menu.h"

namespace ombrel::shell::win32 {

// The popup menu of the model: item i has the command id i + 1 and its label in
// UTF-16; a disabled item is grayed (the hyphen row among them). Choices show
// as marks in the labels, as on the other desktops. The caller destroys it.
Result<HMENU> build_popup_menu(const MenuModel& menu);

}  // namespace ombrel::shell::win32
