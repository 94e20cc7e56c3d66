#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <version>

// The reference: floating-point std::to_chars, where the library has it. Not on Apple's, whose
// tests target macOS 10.15 and whose to_chars starts at 13.3.
#if defined(__cpp_lib_to_chars) && !defined(__APPLE__)
#define OMBREL_HAS_FLOAT_TO_CHARS 1
#include <charconv>
#endif

#include "base/float_text.h"

namespace ombrel {
namespace {

TEST(FloatText, WritesTheShortestTextThatReadsBackInToCharsForm) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1.5, "1.5"},
        {0.1, "0.1"},
        {1e300, "1e+300"},
        {-0.0, "-0"},
        {0.0, "0"},
        {5e-324, "5e-324"},                              // the smallest subnormal
        {123456789.0, "123456789"},                      // fixed is shorter
        {100.0, "100"},                                  // a tie of lengths goes to fixed
        {100000.0, "1e+05"},                             // scientific is shorter
        {123456.0, "123456"},                            //
        {0.001, "0.001"},                                // a tie again
        {0.0001, "1e-04"},                               //
        {0.00001, "1e-05"},                              // two exponent digits at least
        {2.0 / 3.0, "0.6666666666666666"},               //
        {-2.5e-7, "-2.5e-07"},                           //
        {0.3, "0.3"},                                    // 0.1 + 0.2 is not 0.3
        {0.1 + 0.2, "0.30000000000000004"},              //
        {1e23, "1e+23"},                                 // the double is 99999999999999991611392
        {9007199254740993.0, "9007199254740992"},        // above 2^53 only even integers exist
        {9223372036854775808.0, "9223372036854775808"},  // 2^63: a whole number is written exactly
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {std::numeric_limits<double>::denorm_min() * 3, "1.5e-323"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortest_float_text(c.value), c.text) << c.text;
}

// Like to_chars, the text does not depend on the C locale (AppKit or a library may set one
// whose radix character is a comma).
TEST(FloatText, DoesNotDependOnTheLocale) {
    const char* comma_locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* chosen = nullptr;
    for (const char* name : comma_locales)
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            chosen = name;
            break;
        }
    if (chosen == nullptr) GTEST_SKIP() << "no locale with a comma as radix character installed";
    const std::string texts[] = {shortest_float_text(1.5), shortest_float_text(0.1 + 0.2),
                                 shortest_float_text(2.2250738585072014e-308)};
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(texts[0], "1.5") << chosen;
    EXPECT_EQ(texts[1], "0.30000000000000004") << chosen;
    EXPECT_EQ(texts[2], "2.2250738585072014e-308") << chosen;
}

#if defined(OMBREL_HAS_FLOAT_TO_CHARS)
// The two agree on powers of two and ten, their neighbours, and random bit patterns.
std::string to_chars_text(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

TEST(FloatText, AgreesWithToCharsWhereTheLibraryHasIt) {
    std::vector<double> values;
    for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));
    for (int e = -323; e <= 308; ++e) values.push_back(std::pow(10.0, e));
    for (std::size_t i = 0, n = values.size(); i < n; ++i) {
        values.push_back(std::nextafter(values[i], 0.0));
        values.push_back(std::nextafter(values[i], std::numeric_limits<double>::infinity()));
    }
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 10000; ++i) {
        const std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) values.push_back(value);
    }
    for (double value : values) {
        ASSERT_EQ(shortest_float_text(value), to_chars_text(value)) << std::hexfloat << value;
        ASSERT_EQ(shortest_float_text(-value), to_chars_text(-value)) << std::hexfloat << -value;
    }
}
#endif

}  // namespace
}  // namespace ombrel
