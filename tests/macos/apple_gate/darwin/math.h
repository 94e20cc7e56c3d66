// Darwin's <math.h>: the C99 functions in their double, float and long double forms, and the classification
// macros on clang's builtins (Darwin's values of FP_NAN and the rest).
#pragma once

#include <Availability.h>
#include <sys/cdefs.h>

typedef float float_t OMBREL_MACOS(10.0);
typedef double double_t OMBREL_MACOS(10.0);

#define HUGE_VAL __builtin_huge_val()
#define HUGE_VALF __builtin_huge_valf()
#define HUGE_VALL __builtin_huge_vall()
#define NAN __builtin_nanf("0x7fc00000")
#define INFINITY HUGE_VALF
#define FP_NAN 1
#define FP_INFINITE 2
#define FP_ZERO 3
#define FP_NORMAL 4
#define FP_SUBNORMAL 5
#define FP_SUPERNORMAL 6
#define FP_ILOGB0 (-2147483647 - 1)
#define FP_ILOGBNAN (-2147483647 - 1)
#define MATH_ERRNO 1
#define MATH_ERREXCEPT 2
#define math_errhandling (__math_errhandling())
#define M_E 2.71828182845904523536028747135266250
#define M_PI 3.14159265358979323846264338327950288
#define M_LN2 0.693147180559945309417232121458176568
#define M_SQRT2 1.41421356237309504880168872420969808

#define fpclassify(x) __builtin_fpclassify(FP_NAN, FP_INFINITE, FP_NORMAL, FP_SUBNORMAL, FP_ZERO, x)
#define isnormal(x) __builtin_isnormal(x)
#define isfinite(x) __builtin_isfinite(x)
#define isinf(x) __builtin_isinf(x)
#define isnan(x) __builtin_isnan(x)
#define signbit(x) __builtin_signbit(x)
#define isgreater(x, y) __builtin_isgreater((x), (y))
#define isgreaterequal(x, y) __builtin_isgreaterequal((x), (y))
#define isless(x, y) __builtin_isless((x), (y))
#define islessequal(x, y) __builtin_islessequal((x), (y))
#define islessgreater(x, y) __builtin_islessgreater((x), (y))
#define isunordered(x, y) __builtin_isunordered((x), (y))

__BEGIN_DECLS
int __math_errhandling(void) OMBREL_MACOS(10.0);
double acos(double) OMBREL_MACOS(10.0);
double asin(double) OMBREL_MACOS(10.0);
double atan(double) OMBREL_MACOS(10.0);
double cos(double) OMBREL_MACOS(10.0);
double sin(double) OMBREL_MACOS(10.0);
double tan(double) OMBREL_MACOS(10.0);
double acosh(double) OMBREL_MACOS(10.0);
double asinh(double) OMBREL_MACOS(10.0);
double atanh(double) OMBREL_MACOS(10.0);
double cosh(double) OMBREL_MACOS(10.0);
double sinh(double) OMBREL_MACOS(10.0);
double tanh(double) OMBREL_MACOS(10.0);
double exp(double) OMBREL_MACOS(10.0);
double exp2(double) OMBREL_MACOS(10.0);
double expm1(double) OMBREL_MACOS(10.0);
double log(double) OMBREL_MACOS(10.0);
double log10(double) OMBREL_MACOS(10.0);
double log2(double) OMBREL_MACOS(10.0);
double log1p(double) OMBREL_MACOS(10.0);
double logb(double) OMBREL_MACOS(10.0);
double cbrt(double) OMBREL_MACOS(10.0);
double fabs(double) OMBREL_MACOS(10.0);
double sqrt(double) OMBREL_MACOS(10.0);
double erf(double) OMBREL_MACOS(10.0);
double erfc(double) OMBREL_MACOS(10.0);
double lgamma(double) OMBREL_MACOS(10.0);
double tgamma(double) OMBREL_MACOS(10.0);
double ceil(double) OMBREL_MACOS(10.0);
double floor(double) OMBREL_MACOS(10.0);
double nearbyint(double) OMBREL_MACOS(10.0);
double rint(double) OMBREL_MACOS(10.0);
double round(double) OMBREL_MACOS(10.0);
double trunc(double) OMBREL_MACOS(10.0);
double atan2(double, double) OMBREL_MACOS(10.0);
double pow(double, double) OMBREL_MACOS(10.0);
double hypot(double, double) OMBREL_MACOS(10.0);
double fmod(double, double) OMBREL_MACOS(10.0);
double remainder(double, double) OMBREL_MACOS(10.0);
double copysign(double, double) OMBREL_MACOS(10.0);
double nextafter(double, double) OMBREL_MACOS(10.0);
double fdim(double, double) OMBREL_MACOS(10.0);
double fmax(double, double) OMBREL_MACOS(10.0);
double fmin(double, double) OMBREL_MACOS(10.0);
double fma(double, double, double) OMBREL_MACOS(10.0);
double frexp(double, int*) OMBREL_MACOS(10.0);
int ilogb(double) OMBREL_MACOS(10.0);
double ldexp(double, int) OMBREL_MACOS(10.0);
double modf(double, double*) OMBREL_MACOS(10.0);
double scalbn(double, int) OMBREL_MACOS(10.0);
double scalbln(double, long) OMBREL_MACOS(10.0);
long lrint(double) OMBREL_MACOS(10.0);
long long llrint(double) OMBREL_MACOS(10.0);
long lround(double) OMBREL_MACOS(10.0);
long long llround(double) OMBREL_MACOS(10.0);
double remquo(double, double, int*) OMBREL_MACOS(10.0);
double nexttoward(double, long double) OMBREL_MACOS(10.0);
double nan(const char*) OMBREL_MACOS(10.0);
float acosf(float) OMBREL_MACOS(10.0);
float asinf(float) OMBREL_MACOS(10.0);
float atanf(float) OMBREL_MACOS(10.0);
float cosf(float) OMBREL_MACOS(10.0);
float sinf(float) OMBREL_MACOS(10.0);
float tanf(float) OMBREL_MACOS(10.0);
float acoshf(float) OMBREL_MACOS(10.0);
float asinhf(float) OMBREL_MACOS(10.0);
float atanhf(float) OMBREL_MACOS(10.0);
float coshf(float) OMBREL_MACOS(10.0);
float sinhf(float) OMBREL_MACOS(10.0);
float tanhf(float) OMBREL_MACOS(10.0);
float expf(float) OMBREL_MACOS(10.0);
float exp2f(float) OMBREL_MACOS(10.0);
float expm1f(float) OMBREL_MACOS(10.0);
float logf(float) OMBREL_MACOS(10.0);
float log10f(float) OMBREL_MACOS(10.0);
float log2f(float) OMBREL_MACOS(10.0);
float log1pf(float) OMBREL_MACOS(10.0);
float logbf(float) OMBREL_MACOS(10.0);
float cbrtf(float) OMBREL_MACOS(10.0);
float fabsf(float) OMBREL_MACOS(10.0);
float sqrtf(float) OMBREL_MACOS(10.0);
float erff(float) OMBREL_MACOS(10.0);
float erfcf(float) OMBREL_MACOS(10.0);
float lgammaf(float) OMBREL_MACOS(10.0);
float tgammaf(float) OMBREL_MACOS(10.0);
float ceilf(float) OMBREL_MACOS(10.0);
float floorf(float) OMBREL_MACOS(10.0);
float nearbyintf(float) OMBREL_MACOS(10.0);
float rintf(float) OMBREL_MACOS(10.0);
float roundf(float) OMBREL_MACOS(10.0);
float truncf(float) OMBREL_MACOS(10.0);
float atan2f(float, float) OMBREL_MACOS(10.0);
float powf(float, float) OMBREL_MACOS(10.0);
float hypotf(float, float) OMBREL_MACOS(10.0);
float fmodf(float, float) OMBREL_MACOS(10.0);
float remainderf(float, float) OMBREL_MACOS(10.0);
float copysignf(float, float) OMBREL_MACOS(10.0);
float nextafterf(float, float) OMBREL_MACOS(10.0);
float fdimf(float, float) OMBREL_MACOS(10.0);
float fmaxf(float, float) OMBREL_MACOS(10.0);
float fminf(float, float) OMBREL_MACOS(10.0);
float fmaf(float, float, float) OMBREL_MACOS(10.0);
float frexpf(float, int*) OMBREL_MACOS(10.0);
int ilogbf(float) OMBREL_MACOS(10.0);
float ldexpf(float, int) OMBREL_MACOS(10.0);
float modff(float, float*) OMBREL_MACOS(10.0);
float scalbnf(float, int) OMBREL_MACOS(10.0);
float scalblnf(float, long) OMBREL_MACOS(10.0);
long lrintf(float) OMBREL_MACOS(10.0);
long long llrintf(float) OMBREL_MACOS(10.0);
long lroundf(float) OMBREL_MACOS(10.0);
long long llroundf(float) OMBREL_MACOS(10.0);
float remquof(float, float, int*) OMBREL_MACOS(10.0);
float nexttowardf(float, long double) OMBREL_MACOS(10.0);
float nanf(const char*) OMBREL_MACOS(10.0);
long double acosl(long double) OMBREL_MACOS(10.0);
long double asinl(long double) OMBREL_MACOS(10.0);
long double atanl(long double) OMBREL_MACOS(10.0);
long double cosl(long double) OMBREL_MACOS(10.0);
long double sinl(long double) OMBREL_MACOS(10.0);
long double tanl(long double) OMBREL_MACOS(10.0);
long double acoshl(long double) OMBREL_MACOS(10.0);
long double asinhl(long double) OMBREL_MACOS(10.0);
long double atanhl(long double) OMBREL_MACOS(10.0);
long double coshl(long double) OMBREL_MACOS(10.0);
long double sinhl(long double) OMBREL_MACOS(10.0);
long double tanhl(long double) OMBREL_MACOS(10.0);
long double expl(long double) OMBREL_MACOS(10.0);
long double exp2l(long double) OMBREL_MACOS(10.0);
long double expm1l(long double) OMBREL_MACOS(10.0);
long double logl(long double) OMBREL_MACOS(10.0);
long double log10l(long double) OMBREL_MACOS(10.0);
long double log2l(long double) OMBREL_MACOS(10.0);
long double log1pl(long double) OMBREL_MACOS(10.0);
long double logbl(long double) OMBREL_MACOS(10.0);
long double cbrtl(long double) OMBREL_MACOS(10.0);
long double fabsl(long double) OMBREL_MACOS(10.0);
long double sqrtl(long double) OMBREL_MACOS(10.0);
long double erfl(long double) OMBREL_MACOS(10.0);
long double erfcl(long double) OMBREL_MACOS(10.0);
long double lgammal(long double) OMBREL_MACOS(10.0);
long double tgammal(long double) OMBREL_MACOS(10.0);
long double ceill(long double) OMBREL_MACOS(10.0);
long double floorl(long double) OMBREL_MACOS(10.0);
long double nearbyintl(long double) OMBREL_MACOS(10.0);
long double rintl(long double) OMBREL_MACOS(10.0);
long double roundl(long double) OMBREL_MACOS(10.0);
long double truncl(long double) OMBREL_MACOS(10.0);
long double atan2l(long double, long double) OMBREL_MACOS(10.0);
long double powl(long double, long double) OMBREL_MACOS(10.0);
long double hypotl(long double, long double) OMBREL_MACOS(10.0);
long double fmodl(long double, long double) OMBREL_MACOS(10.0);
long double remainderl(long double, long double) OMBREL_MACOS(10.0);
long double copysignl(long double, long double) OMBREL_MACOS(10.0);
long double nextafterl(long double, long double) OMBREL_MACOS(10.0);
long double fdiml(long double, long double) OMBREL_MACOS(10.0);
long double fmaxl(long double, long double) OMBREL_MACOS(10.0);
long double fminl(long double, long double) OMBREL_MACOS(10.0);
long double fmal(long double, long double, long double) OMBREL_MACOS(10.0);
long double frexpl(long double, int*) OMBREL_MACOS(10.0);
int ilogbl(long double) OMBREL_MACOS(10.0);
long double ldexpl(long double, int) OMBREL_MACOS(10.0);
long double modfl(long double, long double*) OMBREL_MACOS(10.0);
long double scalbnl(long double, int) OMBREL_MACOS(10.0);
long double scalblnl(long double, long) OMBREL_MACOS(10.0);
long lrintl(long double) OMBREL_MACOS(10.0);
long long llrintl(long double) OMBREL_MACOS(10.0);
long lroundl(long double) OMBREL_MACOS(10.0);
long long llroundl(long double) OMBREL_MACOS(10.0);
long double remquol(long double, long double, int*) OMBREL_MACOS(10.0);
long double nexttowardl(long double, long double) OMBREL_MACOS(10.0);
long double nanl(const char*) OMBREL_MACOS(10.0);
__END_DECLS
