// Positions and sizes are written as numbers with at most two decimals: the digits
// written straight from whole hundredths must be the text of the general conversion.

#include "engine/export/html/html_style.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace pt::engine {
namespace {

// The general conversion: rounded to hundredths, two fixed decimals, trailing zeros and
// the sign of zero dropped.
std::string byConversion(double value)
{
    // NaN and both infinities are written as 0, which is what the test list expects for them.
    if (!std::isfinite(value))
        value = 0;
    // The largest double, about 1.8e308, needs 309 integer digits in fixed notation; with a sign,
    // a point and two decimals that still fits in 400.
    char buffer[400];
    // Rounding to whole hundredths comes before the fixed conversion. For example, -13.5 gives
    // -1350, then "-13.50", which the trimming below turns into "-13.5".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::round(value * 100) / 100,
                                   std::chars_format::fixed, 2);
    // If the conversion fails, the text is empty and becomes "0" below.
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // Trailing zeros go first and then a bare point: "3.00" becomes "3." and then "3".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    // A tiny negative value such as -0.004 rounds to -0 and trims to "-0", which is written as
    // "0".
    if (text == "-0" || text.empty())
        text = "0";
    return text;
}

// html::number and html::px must agree with byConversion on hand-picked edges (halves, binary
// near-misses, huge values, denormals, non-finite values), on a grid and on random values.
TEST(HtmlNumber, DigitsOfHundredthsMatchTheGeneralConversion)
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.004,
                                  0.005,
                                  -0.004,
                                  -0.005,
                                  0.125,
                                  1.005,
                                  2.675,
                                  -2.675,
                                  0.1 + 0.2,
                                  37.79527559055118,
                                  793.7007874015749,
                                  1122.5196850393702,
                                  -13.5,
                                  1e13,
                                  9.99999999999999e12,
                                  1e15,
                                  -1e15,
                                  1e20,
                                  1.7976931348623157e308,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    // A grid from -300 to 300 in steps of 0.007, which is 85715 values hitting many different
    // hundredths.
    for (int i = -300000; i <= 300000; i += 7)
        values.push_back(i / 1000.0);
    // The fixed seed gives the same values on every run, so a failure can be reproduced.
    std::mt19937_64 random(11);
    // page covers ordinary page coordinates; wide reaches 1e14, where hundredths are close to the
    // limit of a double's precision.
    std::uniform_real_distribution<double> page(-2000, 2000), wide(-1e14, 1e14);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(page(random));
        values.push_back(wide(random));
    }
    for (const double v : values) {
        // ASSERT stops at the first mismatch and prints the value that caused it.
        ASSERT_EQ(html::number(v), byConversion(v)) << v;
        ASSERT_EQ(html::px(v), byConversion(v) + "px") << v;
    }
}

// The append functions add to what the string already holds. Colours are written as uppercase hex
// with two digits a channel, so 0x0A is written as "0A".
TEST(HtmlNumber, AppendingKeepsWhatIsThere)
{
    std::string out = "left:";
    html::appendPx(out, 12.5);
    out += ";color:";
    html::appendColour(out, Color::rgb(0x0A, 0xBC, 0xFF));
    EXPECT_EQ(out, "left:12.5px;color:#0ABCFF");
    EXPECT_EQ(html::colour(Color::rgb(0, 0, 0)), "#000000");
    EXPECT_EQ(html::colour(Color::rgb(255, 255, 255)), "#FFFFFF");
}

}  // namespace
}  // namespace pt::engine
