/*
 * Converts doubles and scaled integers into DecimalDigits, and does all the digit-level rounding
 * and splitting the formatters need. Both toDecimal overloads end in trimZeros, so their results
 * carry no leading or trailing zeros. roundToLength does every rounding; roundToDecimals and
 * roundToSignificant only choose how many leading digits it keeps.
 */
#include "engine/format/decimal_digits.h"

#include <algorithm>
#include <cmath>
#include <charconv>

namespace pt::engine::detail {

namespace {

// Each leading zero dropped lowers the exponent by one, since 0.0123 x 10^e is 0.123 x 10^(e-1).
// An all-zero string becomes the empty zero with exponent 0.
void trimZeros(DecimalDigits& value)
{
    const auto last = value.digits.find_last_not_of('0');
    if (last == std::string::npos) {
        value.digits.clear();
        value.exponent = 0;
        return;
    }
    value.digits.erase(last + 1);
    const auto first = value.digits.find_first_not_of('0');
    value.digits.erase(0, first);
    value.exponent -= int(first);
}

// Rounds to the first `keep` digits; keep may be zero or negative.
DecimalDigits roundToLength(DecimalDigits value, int keep)
{
    if (keep >= int(value.digits.size()))
        return value;
    if (keep < 0) {
        value.digits.clear();
        value.exponent = 0;
        return value;
    }
    // Only the first dropped digit decides the rounding, and the sign flag is never touched.
    const bool up = value.digits[std::size_t(keep)] >= '5';
    value.digits.erase(std::size_t(keep));
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            char& d = value.digits[std::size_t(i)];
            if (d == '9') {
                d = '0';
            } else {
                ++d;
                break;
            }
        }
        // The carry ran past the first digit. 9.99 ("999", exponent 1) kept to 2 becomes "100"
        // with exponent 2, which is 10. keep 0 with a first digit of 5 or more also ends here,
        // turning 0.6 into 1.
        if (i < 0) {
            value.digits.insert(value.digits.begin(), '1');
            ++value.exponent;
        }
    }
    trimZeros(value);
    return value;
}

}  // namespace

DecimalDigits toDecimal(double value)
{
    DecimalDigits result;
    result.negative = std::signbit(value);
    if (value == 0 || !std::isfinite(value))
        return result;
    char buffer[64];
    // d.ddddddddddddddddde±x: 18 significant digits, correctly rounded, as printf's
    // "%.17e" gives them but without its locale and multi-precision work
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 17);
    const char* e = std::find(buffer, written.ptr, 'e');
    result.digits.reserve(18);
    for (const char* p = buffer; p != e; ++p)
        if (*p >= '0' && *p <= '9')
            result.digits += *p;
    int exponent = 0;
    // from_chars rejects a leading '+', so it is skipped; a '-' stays for from_chars to read.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, exponent);
    // d.ddd x 10^x equals 0.dddd x 10^(x+1), so 1234.5 ends as "12345" with exponent 4.
    result.exponent = exponent + 1;
    trimZeros(result);
    return result;
}

DecimalDigits toDecimal(std::int64_t scaled, int decimals)
{
    DecimalDigits result;
    result.negative = scaled < 0;
    // the magnitude of INT64_MIN does not fit an int64
    const std::uint64_t magnitude = scaled < 0 ? 0 - std::uint64_t(scaled) : std::uint64_t(scaled);
    result.digits = std::to_string(magnitude);
    // Scaled 12345 with 4 decimals gives exponent 1, which is 1.2345; scaled 5 gives exponent -3,
    // which is 0.0005.
    result.exponent = int(result.digits.size()) - decimals;
    trimZeros(result);
    return result;
}

DecimalDigits meaningfulDigits(double value)
{
    DecimalDigits d = toDecimal(value);
    // 2.675 arrives as "267499999999999982" with exponent 1, and keeping 15 digits rounds it to
    // "2675".
    const int keep = std::max(15, d.exponent);
    return roundToLength(std::move(d), keep);
}

DecimalDigits roundToDecimals(DecimalDigits value, int decimals)
{
    if (value.isZero())
        return value;
    // 0.004 with 2 decimals gives keep 0 and rounds to zero, while 0.006 rounds to 0.01.
    const int keep = value.exponent + decimals;
    return roundToLength(std::move(value), keep);
}

DecimalDigits roundToSignificant(DecimalDigits value, int precision)
{
    return roundToLength(std::move(value), precision);
}

std::string specialFloatText(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    return {};
}

std::string integerDigits(const DecimalDigits& value)
{
    if (value.exponent <= 0)
        return {};
    std::string result = value.digits.substr(0, std::size_t(value.exponent));
    result.resize(std::size_t(value.exponent), '0');
    return result;
}

std::string fractionDigits(const DecimalDigits& value)
{
    if (value.exponent >= int(value.digits.size()))
        return {};
    if (value.exponent >= 0)
        return value.digits.substr(std::size_t(value.exponent));
    // "5" with exponent -3 gives "0005", the digits after the point of 0.0005.
    return std::string(std::size_t(-value.exponent), '0') + value.digits;
}

std::string groupThousands(const std::string& digits, const std::string& separator)
{
    std::string result;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        result += digits[i];
        // Counts the digits still to come. "1234567" gets a separator after the 1 (six left) and
        // after the 4 (three left).
        const std::size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            result += separator;
    }
    return result;
}

}  // namespace pt::engine::detail
