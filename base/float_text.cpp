#include "base/float_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ombrel {

namespace {

// A decimal of `digits` (no leading or trailing zero) times 10 to the power
// `exponent` minus the digit count plus one: d.ddd times 10^exponent.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// `value` (finite, positive) rounded correctly to `count` significant digits. The radix
// character, whichever the C locale makes it, is skipped.
Decimal round_to_digits(double value, int count) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*e", count - 1, value);
    Decimal decimal;
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') decimal.digits.push_back(*p);
    decimal.exponent = std::atoi(p + 1);
    return decimal;
}

// Written without a radix character, so no locale changes how it reads.
double read_back(const Decimal& decimal) {
    const std::string text =
        decimal.digits + "e" + std::to_string(decimal.exponent - static_cast<int>(decimal.digits.size()) + 1);
    return std::strtod(text.c_str(), nullptr);
}

// The decimal one unit of its last digit above (`step` 1) or below (`step` -1).
Decimal neighbour(Decimal decimal, int step) {
    std::string& d = decimal.digits;
    int i = static_cast<int>(d.size()) - 1;
    if (step > 0) {
        while (i >= 0 && d[i] == '9') d[i--] = '0';
        if (i < 0) {
            d.insert(d.begin(), '1');
            d.pop_back();
            ++decimal.exponent;
        } else {
            ++d[i];
        }
    } else {
        while (i >= 0 && d[i] == '0') d[i--] = '9';
        --d[i];  // the first digit is never 0, so the borrow stops in the number
        if (d[0] == '0') {
            d.erase(d.begin());
            d.push_back('9');
            --decimal.exponent;
        }
    }
    return decimal;
}

// The shortest decimal that reads back as `value` (finite, positive); of two
// with that length, the nearer.
Decimal shortest_decimal(double value) {
    for (int count = 1;; ++count) {
        Decimal nearest = round_to_digits(value, count);
        const double back = read_back(nearest);
        if (back == value) return nearest;
        // The other decimal of this length around the value, on its far side.
        Decimal other = neighbour(nearest, back < value ? 1 : -1);
        if (read_back(other) == value) return other;
    }
}

std::string scientific(const Decimal& decimal) {
    std::string text(1, decimal.digits[0]);
    if (decimal.digits.size() > 1) text.append(".").append(decimal.digits, 1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", decimal.exponent < 0 ? '-' : '+', std::abs(decimal.exponent));
    return text + exponent;
}

std::string fixed(double value, const Decimal& decimal) {
    const int count = static_cast<int>(decimal.digits.size());
    if (decimal.exponent < 0) return "0." + std::string(-decimal.exponent - 1, '0') + decimal.digits;
    if (decimal.exponent + 1 < count)
        return decimal.digits.substr(0, decimal.exponent + 1) + "." + decimal.digits.substr(decimal.exponent + 1);
    // A whole number: every text of this length reads back, so the nearest, the exact one, is written.
    char buffer[320];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

}  // namespace

std::string shortest_float_text(double value) {
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return sign + "nan";
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0";

    const double magnitude = std::fabs(value);
    const Decimal decimal = shortest_decimal(magnitude);
    std::string in_fixed = fixed(magnitude, decimal);
    std::string in_scientific = scientific(decimal);
    return sign + (in_fixed.size() <= in_scientific.size() ? in_fixed : in_scientific);
}

}  // namespace ombrel
