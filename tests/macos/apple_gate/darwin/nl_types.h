// Darwin's <nl_types.h>: message catalogues, which libc++'s std::messages opens.
#pragma once

#include <Availability.h>
#include <sys/types.h>

#define NL_SETD 1
#define NL_CAT_LOCALE 1

typedef struct OMBREL_MACOS(10.0) __nl_cat_d {
    void* __data;
    int __size;
} * nl_catd OMBREL_MACOS(10.0);
typedef __darwin_nl_item nl_item OMBREL_MACOS(10.0);

__BEGIN_DECLS
nl_catd catopen(const char*, int) OMBREL_MACOS(10.0);
char* catgets(nl_catd, int, int, const char*) OMBREL_MACOS(10.0);
int catclose(nl_catd) OMBREL_MACOS(10.0);
__END_DECLS
