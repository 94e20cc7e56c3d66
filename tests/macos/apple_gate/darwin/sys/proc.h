// Darwin's <sys/proc.h>, what the tests use of it (a zombie's state, p_stat).
#pragma once

#define SZOMB 5
