#pragma once

#include "desktop/url_opener.h"
#include "wallpaper/pipeline_config.h"

namespace ombrel {

// What the menu commands and the set-up step reach outside the process with,
// chosen by the application at start and kept as managed state of the shell.
struct CommandServices {
    PipelineConfig pipeline;  // the service (whose origin is also the website) and the desktop setter
    desktop::UrlOpenerTable url_openers;
};

}  // namespace ombrel
