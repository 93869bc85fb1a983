// The content streams' number writer must give appendNum's text for every value.

#include "engine/export/pdf/pdf_decimal.h"
#include "engine/export/pdf/pdf_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

using namespace pt::engine::pdf;

namespace {

// Starts the buffer with "[" so every expected text carries that prefix, which shows appendDecimal
// adds after what the buffer already holds rather than replacing it.
std::string decimal(double value, int decimals)
{
    std::string out = "[";
    appendDecimal(out, value, decimals);
    return out;
}

// The same framing through appendNum, the conversion the fast writer must match, so the two
// results can be compared byte for byte.
std::string reference(double value, int decimals)
{
    std::string out = "[";
    appendNum(out, value, decimals);
    return out;
}

// Fixed cases for the format rules. The leading zero is dropped (0.5 gives ".5"), trailing zeros
// are trimmed, and a value that rounds to zero prints "0" with no sign. NaN and infinity also
// print "0".
TEST(PdfDecimal, WritesTheShortFixedText)
{
    struct Case {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {0, 3, "[0"},
        {-0.0, 3, "[0"},
        {-0.0004, 3, "[0"},
        {12.5, 3, "[12.5"},
        {0.5, 3, "[.5"},
        {-0.5, 3, "[-.5"},
        {12.005, 3, "[12.005"},
        {100, 3, "[100"},
        {-1234.5678, 2, "[-1234.57"},
        {0.0006, 3, "[.001"},
        {7.9999, 3, "[8"},
        {2.5, 0, "[2"},        // halfway: the exact conversion rounds to even
        {0.0625, 3, "[.062"},  // halfway in binary too
        {0.1875, 3, "[.188"},
        {1e12, 3, "[1000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), 3, "[0"},
        {std::numeric_limits<double>::infinity(), 3, "[0"},
        {0.123456789, 6, "[.123457"},
        {0.2126, 4, "[.2126"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimal(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
        // Each case is checked a second time against appendNum, so a change that alters only one
        // of the two writers fails here even where the literal still matches.
        EXPECT_EQ(decimal(c.value, c.decimals), reference(c.value, c.decimals)) << c.value;
    }
}

TEST(PdfDecimal, AgreesWithTheExactConversion)
{
    // A fixed seed gives the same sequence on every run, so a failure printed below can be
    // reproduced.
    std::mt19937_64 random(20240611);
    // One range of page-sized magnitudes and one below one in size, where the dropped leading zero
    // and the sign of tiny negatives matter.
    std::uniform_real_distribution<double> small(-2000.0, 2000.0), tiny(-1.0, 1.0);
    for (int decimals = 0; decimals <= 6; ++decimals) {
        for (int i = 0; i < 20000; ++i) {
            const double a = small(random), b = tiny(random);
            // ASSERT stops at the first mismatch, so one fault does not produce thousands of
            // failures.
            ASSERT_EQ(decimal(a, decimals), reference(a, decimals)) << a << " to " << decimals;
            ASSERT_EQ(decimal(b, decimals), reference(b, decimals)) << b << " to " << decimals;
        }
        // Page positions: multiples of binary fractions, and of the pixel's 0.75 pt,
        // where exact halves occur.
        for (int k = -4000; k <= 4000; ++k) {
            // Steps 1/64 and 0.75 give exact binary values that can sit on a tie. For example k=2
            // with 0.75 is 1.5, which at 0 decimals must round to 2, like 2.5 does. Steps 1/96 and
            // 0.1 land just beside decimal ties.
            for (const double step : {1.0 / 64, 0.75, 1.0 / 96, 0.1}) {
                const double v = k * step;
                ASSERT_EQ(decimal(v, decimals), reference(v, decimals)) << v << " to " << decimals;
            }
        }
    }
}

}  // namespace
