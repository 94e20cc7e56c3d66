// Darwin's <TargetConditionals.h>, the names GoogleTest's headers test (see darwin_names.h).
#pragma once

#define TARGET_OS_MAC 1
#define TARGET_OS_OSX 1
#define TARGET_OS_IPHONE 0
