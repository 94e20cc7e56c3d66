// Darwin's <sys/poll.h>.
#pragma once

#include <poll.h>
