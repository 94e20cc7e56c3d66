// Darwin's <sys/proc.h>, what the tests use of it (see ../darwin_names.h).
#pragma once

#define SZOMB 5
