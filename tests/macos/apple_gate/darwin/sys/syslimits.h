// Darwin's <sys/syslimits.h>: PATH_MAX is 1024 here, not Linux's 4096.
#pragma once

#define ARG_MAX (1024 * 1024)
#define CHILD_MAX 266
#define LINK_MAX 32767
#define MAX_CANON 1024
#define MAX_INPUT 1024
#define NAME_MAX 255
#define NGROUPS_MAX 16
#define OPEN_MAX 10240
#define PATH_MAX 1024
#define PIPE_BUF 512
#define LINE_MAX 2048
#define RE_DUP_MAX 255
