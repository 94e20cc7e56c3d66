// Darwin's <assert.h> (read again at each inclusion, as NDEBUG may change).
#include <Availability.h>
#include <sys/cdefs.h>

#undef assert
#ifdef NDEBUG
#define assert(e) ((void)0)
#else
#ifndef __OMBREL_ASSERT_RTN
#define __OMBREL_ASSERT_RTN
__BEGIN_DECLS
void __assert_rtn(const char*, const char*, int, const char*) __dead2 OMBREL_MACOS(10.0);
__END_DECLS
#endif
#define assert(e) (__builtin_expect(!(e), 0) ? __assert_rtn(__func__, __FILE__, __LINE__, #e) : (void)0)
#endif
