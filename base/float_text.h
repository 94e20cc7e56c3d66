#pragma once

#include <string>

namespace ombrel {

// The text std::to_chars(first, last, value) gives: the shortest decimal that reads back as
// exactly `value` (the nearest such one when several have that length), in fixed notation or
// in scientific notation with an exponent of at least two digits, whichever is shorter, fixed
// on a tie; "-0", "inf", "-inf", "nan", "-nan" for the special values.
//
// Written here because Apple's C++ library has floating-point to_chars only from macOS 13.3;
// it relies on the C library's correctly rounded printf and strtod instead.
std::string shortest_float_text(double value);

}  // namespace ombrel
