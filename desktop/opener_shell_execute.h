#pragma once

#include "desktop/url_opener.h"

namespace ombrel::desktop {

// The user's browser through the shell: ShellExecuteW with the "open" verb.
UrlOpenerMethod shell_execute_opener();

}  // namespace ombrel::desktop
