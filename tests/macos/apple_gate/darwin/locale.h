// Darwin's <locale.h>, with the POSIX 2008 locale objects (Darwin's <xlocale/_locale.h>).
#pragma once

#include <Availability.h>
#include <stddef.h>
#include <sys/_types.h>

struct OMBREL_MACOS(10.0) lconv {
    char* decimal_point;
    char* thousands_sep;
    char* grouping;
    char* int_curr_symbol;
    char* currency_symbol;
    char* mon_decimal_point;
    char* mon_thousands_sep;
    char* mon_grouping;
    char* positive_sign;
    char* negative_sign;
    char int_frac_digits;
    char frac_digits;
    char p_cs_precedes;
    char p_sep_by_space;
    char n_cs_precedes;
    char n_sep_by_space;
    char p_sign_posn;
    char n_sign_posn;
    char int_p_cs_precedes;
    char int_n_cs_precedes;
    char int_p_sep_by_space;
    char int_n_sep_by_space;
    char int_p_sign_posn;
    char int_n_sign_posn;
};

#define LC_ALL 0
#define LC_COLLATE 1
#define LC_CTYPE 2
#define LC_MONETARY 3
#define LC_NUMERIC 4
#define LC_TIME 5
#define LC_MESSAGES 6

typedef __darwin_locale_t locale_t OMBREL_MACOS(10.0);
#define LC_COLLATE_MASK (1 << 0)
#define LC_CTYPE_MASK (1 << 1)
#define LC_MESSAGES_MASK (1 << 2)
#define LC_MONETARY_MASK (1 << 3)
#define LC_NUMERIC_MASK (1 << 4)
#define LC_TIME_MASK (1 << 5)
#define LC_ALL_MASK \
    (LC_COLLATE_MASK | LC_CTYPE_MASK | LC_MESSAGES_MASK | LC_MONETARY_MASK | LC_NUMERIC_MASK | LC_TIME_MASK)
#define LC_GLOBAL_LOCALE ((locale_t)-1)

__BEGIN_DECLS
struct lconv* localeconv(void) OMBREL_MACOS(10.0);
char* setlocale(int, const char*) OMBREL_MACOS(10.0);
locale_t duplocale(locale_t) OMBREL_MACOS(10.0);
int freelocale(locale_t) OMBREL_MACOS(10.0);
locale_t newlocale(int, const char*, locale_t) OMBREL_MACOS(10.0);
locale_t uselocale(locale_t) OMBREL_MACOS(10.0);
const char* querylocale(int, locale_t) OMBREL_MACOS(10.0);
__END_DECLS
