#pragma once
// A double as decimal digits, the common ground of every number formatter here. The
// value is 0.d1d2d3... x 10^exponent; rounding works on these digits, half away from
// zero, so 0.125 shown with two decimals is 0.13 and 2.5 with none is 3.

#include <cstdint>
#include <string>

namespace pt::engine::detail {

struct DecimalDigits {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros; empty for zero
    int exponent = 0;    // digits before the decimal point (may be zero or negative)
    bool isZero() const { return digits.empty(); }
};

// The value's 18 significant digits, as the platform takes them from its floats.
// Not for NaN or infinities (see specialFloatText).
DecimalDigits toDecimal(double value);
DecimalDigits toDecimal(std::int64_t scaled, int decimals);

// The digits a double means: 15 significant digits, or every integer digit of a larger
// whole part. Binary noise goes, so 1.005 is 1.005 and 2.675 is 2.675 before any
// rounding for display, while an exact 16-digit amount keeps its last digit.
DecimalDigits meaningfulDigits(double value);  // scaled / 10^decimals, exactly

// Keeps `decimals` digits after the decimal point / `precision` significant digits.
DecimalDigits roundToDecimals(DecimalDigits value, int decimals);
DecimalDigits roundToSignificant(DecimalDigits value, int precision);

// "NAN", "INF", "-INF" for the values that have no digits; empty for finite values.
std::string specialFloatText(double value);

// The integer part's digits ("" when below one) and the fraction's digits.
std::string integerDigits(const DecimalDigits& value);
std::string fractionDigits(const DecimalDigits& value);

// Digits grouped by three with the separator: "1234567" -> "1.234.567".
std::string groupThousands(const std::string& digits, const std::string& separator);

}  // namespace pt::engine::detail
