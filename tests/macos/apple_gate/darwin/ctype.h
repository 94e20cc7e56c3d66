// Darwin's <ctype.h> and <_ctype.h>: the character classes, and the masks of Darwin's rune table that libc++'s
// std::ctype<char> names.
#pragma once

#include <Availability.h>
#include <sys/_types.h>

#define _CTYPE_A 0x00000100L
#define _CTYPE_C 0x00000200L
#define _CTYPE_D 0x00000400L
#define _CTYPE_G 0x00000800L
#define _CTYPE_L 0x00001000L
#define _CTYPE_P 0x00002000L
#define _CTYPE_S 0x00004000L
#define _CTYPE_U 0x00008000L
#define _CTYPE_X 0x00010000L
#define _CTYPE_B 0x00020000L
#define _CTYPE_R 0x00040000L
#define _CTYPE_I 0x00080000L
#define _CTYPE_T 0x00100000L
#define _CTYPE_Q 0x00200000L
#define _CTYPE_SW0 0x20000000L
#define _CTYPE_SW1 0x40000000L
#define _CTYPE_SW2 0x80000000L
#define _CTYPE_SW3 0xc0000000L
#define _CTYPE_SWM 0xe0000000L
#define _CTYPE_SWS 30

__BEGIN_DECLS
int isalnum(int) OMBREL_MACOS(10.0);
int isalpha(int) OMBREL_MACOS(10.0);
int isblank(int) OMBREL_MACOS(10.0);
int iscntrl(int) OMBREL_MACOS(10.0);
int isdigit(int) OMBREL_MACOS(10.0);
int isgraph(int) OMBREL_MACOS(10.0);
int islower(int) OMBREL_MACOS(10.0);
int isprint(int) OMBREL_MACOS(10.0);
int ispunct(int) OMBREL_MACOS(10.0);
int isspace(int) OMBREL_MACOS(10.0);
int isupper(int) OMBREL_MACOS(10.0);
int isxdigit(int) OMBREL_MACOS(10.0);
int tolower(int) OMBREL_MACOS(10.0);
int toupper(int) OMBREL_MACOS(10.0);
int isascii(int) OMBREL_MACOS(10.0);
int toascii(int) OMBREL_MACOS(10.0);
int digittoint(int) OMBREL_MACOS(10.0);
__END_DECLS
