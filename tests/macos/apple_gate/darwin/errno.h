// Darwin's <errno.h>.
#pragma once

#include <sys/errno.h>
