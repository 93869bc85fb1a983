/*
 * Checks toDecimal, which splits a double into its sign, a digit string without trailing zeros and
 * a decimal exponent, against the C library's printf. printfDigits reads the same three parts from
 * the "%.17e" text. Each value must therefore agree digit for digit on its 18 correctly rounded
 * significant digits. The tests cover fixed awkward cases, 40000 random values and signed zero.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/format/decimal_digits.h"

namespace pt::engine::detail {
namespace {

// The digits and exponent printf's "%.17e" gives, read the way toDecimal reads them.
DecimalDigits printfDigits(double value)
{
    // Zero gives an empty digit string and keeps only its sign.
    DecimalDigits expected;
    expected.negative = std::signbit(value);
    if (value == 0)
        return expected;
    char buffer[64];
    // %.17e prints one digit before the point and 17 after it, 18 significant digits in all.
    std::snprintf(buffer, sizeof buffer, "%.17e", std::fabs(value));
    const char* e = std::strchr(buffer, 'e');
    for (const char* p = buffer; p != e; ++p)
        if (*p != '.')
            expected.digits += *p;
    // The exponent counts the digits before a point placed ahead of all digits. For example,
    // 1234.5 prints as 1.23450000000000000e+03, which gives the digits 123450000000000000 and the
    // exponent 3 + 1 = 4, so the value is 0.12345 × 10^4.
    expected.exponent = std::atoi(e + 1) + 1;
    // The value is not zero, so some digit is not 0 and the search never fails. Trailing zeros are
    // dropped, leaving 12345 in the example.
    const auto last = expected.digits.find_last_not_of('0');
    expected.digits.erase(last + 1);
    return expected;
}

void expectPrintfDigits(double value)
{
    const DecimalDigits expected = printfDigits(value);
    const DecimalDigits actual = toDecimal(value);
    EXPECT_EQ(actual.digits, expected.digits) << value;
    EXPECT_EQ(actual.exponent, expected.exponent) << value;
    EXPECT_EQ(actual.negative, expected.negative) << value;
}

TEST(ToDecimal, EighteenCorrectlyRoundedDigitsAsPrintfGivesThem)
{
    const double cases[] = {1,
                            -1,
                            0.1,
                            0.125,
                            1.005,
                            2.675,
                            0.1 + 0.2,
                            1234567.005,
                            999.5,
                            9.96,
                            1e-7,
                            1.5e-300,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::max(),
                            3612345678901234.0,
                            9007199254740993.0,
                            123456789012345678.0,
                            1e22,
                            1e23,
                            5e-324,
                            0.30000000000000004,
                            250 * 137500.0};
    for (const double value : cases)
        expectPrintfDigits(value);
}

TEST(ToDecimal, AgreesWithPrintfOverManyValues)
{
    // A fixed seed makes every run draw the same values.
    std::mt19937_64 draws(20251214);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-320, 300);
    std::uniform_int_distribution<std::int64_t> amount(-1'000'000'000'000, 1'000'000'000'000);
    for (int i = 0; i < 20000; ++i) {
        // Exponents from -320 to 300 reach subnormals as well as values near the top of the range.
        // The second draw gives cent amounts up to ten billion.
        expectPrintfDigits(mantissa(draws) * std::pow(10.0, exponent(draws)));
        expectPrintfDigits(double(amount(draws)) / 100);
        // Stops at the first failing value rather than reporting thousands.
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(ToDecimal, ZeroHasNoDigitsAndKeepsItsSign)
{
    EXPECT_TRUE(toDecimal(0.0).isZero());
    EXPECT_FALSE(toDecimal(0.0).negative);
    EXPECT_TRUE(toDecimal(-0.0).isZero());
    EXPECT_TRUE(toDecimal(-0.0).negative);
}

}  // namespace
}  // namespace pt::engine::detail
