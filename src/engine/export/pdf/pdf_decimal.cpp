#include "engine/export/pdf/pdf_decimal.h"

#include "engine/export/pdf/pdf_objects.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace pt::engine::pdf {

namespace {

constexpr std::array<std::int64_t, 7> kPowersOfTen{1, 10, 100, 1000, 10000, 100000, 1000000};

// Scaled values up to this stay exact to far better than the margin below.
constexpr double kLargestScaled = 1e9;
// A scaled value this close to halfway between two integers may round either way
// once multiplied: the exact conversion decides it.
constexpr double kTieMargin = 1e-6;

// Writes the digits of `n`, at least `width` of them, backwards from `end`; answers
// where they begin.
char* digitsBefore(char* end, std::uint64_t n, int width)
{
    do {
        *--end = static_cast<char>('0' + n % 10);
        n /= 10;
        --width;
    } while (n != 0);
    for (; width > 0; --width)
        *--end = '0';
    return end;
}

}  // namespace

void appendDecimal(std::string& out, double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals >= static_cast<int>(kPowersOfTen.size())) {
        appendNum(out, value, decimals);
        return;
    }
    const auto power = kPowersOfTen[static_cast<std::size_t>(decimals)];
    const double scaled = value * static_cast<double>(power);
    if (!(std::abs(scaled) < kLargestScaled)) {
        appendNum(out, value, decimals);
        return;
    }
    const double rounded = std::round(scaled);
    if (std::abs(std::abs(scaled - rounded) - 0.5) < kTieMargin) {
        appendNum(out, value, decimals);
        return;
    }
    auto n = static_cast<std::int64_t>(rounded);
    if (n == 0) {
        out += '0';
        return;
    }
    const bool negative = n < 0;
    if (negative)
        n = -n;
    const auto whole = static_cast<std::uint64_t>(n / power);
    auto fraction = static_cast<std::uint64_t>(n % power);
    int places = decimals;
    while (fraction != 0 && fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    char buf[48];
    char* const end = buf + sizeof buf;
    char* begin = end;
    if (fraction != 0) {
        begin = digitsBefore(begin, fraction, places);
        *--begin = '.';
    }
    if (whole != 0)
        begin = digitsBefore(begin, whole, 1);
    if (negative)
        *--begin = '-';
    out.append(begin, end);
}

}  // namespace pt::engine::pdf
