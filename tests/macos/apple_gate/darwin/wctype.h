// Darwin's <wctype.h>.
#pragma once

#include <Availability.h>
#include <ctype.h>
#include <sys/_types.h>

typedef __darwin_wint_t wint_t OMBREL_MACOS(10.0);
typedef __uint32_t wctype_t OMBREL_MACOS(10.0);
typedef int wctrans_t OMBREL_MACOS(10.0);
#define WEOF ((wint_t)-1)

__BEGIN_DECLS
int iswalnum(wint_t) OMBREL_MACOS(10.0);
int iswalpha(wint_t) OMBREL_MACOS(10.0);
int iswblank(wint_t) OMBREL_MACOS(10.0);
int iswcntrl(wint_t) OMBREL_MACOS(10.0);
int iswctype(wint_t, wctype_t) OMBREL_MACOS(10.0);
int iswdigit(wint_t) OMBREL_MACOS(10.0);
int iswgraph(wint_t) OMBREL_MACOS(10.0);
int iswlower(wint_t) OMBREL_MACOS(10.0);
int iswprint(wint_t) OMBREL_MACOS(10.0);
int iswpunct(wint_t) OMBREL_MACOS(10.0);
int iswspace(wint_t) OMBREL_MACOS(10.0);
int iswupper(wint_t) OMBREL_MACOS(10.0);
int iswxdigit(wint_t) OMBREL_MACOS(10.0);
wint_t towctrans(wint_t, wctrans_t) OMBREL_MACOS(10.0);
wint_t towlower(wint_t) OMBREL_MACOS(10.0);
wint_t towupper(wint_t) OMBREL_MACOS(10.0);
wctrans_t wctrans(const char*) OMBREL_MACOS(10.0);
wctype_t wctype(const char*) OMBREL_MACOS(10.0);
__END_DECLS
