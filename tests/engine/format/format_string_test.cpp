/*
 * Checks formatString, which fills % codes from a list of Variant arguments under a settings
 * record. n, f, m, e and g take floats, d, u and x take integers, and s takes text, each with an
 * optional index, width, precision and *. A code whose argument is missing or of the wrong kind
 * raises EConvertError, whose line is prefixed with the class name. DateTime and Currency
 * arguments pass where a float is asked for.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "engine/format/format_string.h"
#include "settings_fixture.h"

namespace pt::engine {
namespace {

struct FormatCase {
    const char* format;
    std::vector<Variant> args;
    const char* expected;
};

class FormatIndonesian : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatIndonesian, Formats)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatString(c.format, c.args, testing::indonesianSettings()), c.expected)
        << "format " << c.format;
}

// %n and %f default to two decimals, and %m to the settings' currency decimals, here none.
// Currency 15000000 is 1500 in ten-thousandths. %e writes 15 significant digits by default with a
// signed three-digit exponent, and its precision counts significant digits. Precision on %d pads
// zeros after the sign. %u and %x read a negative int as 32-bit unsigned. %s counts characters, so
// é takes one place, and a short width never truncates. After an index, codes without one go on
// from the next argument, so %1:s %0:s %s gives b a b.
INSTANTIATE_TEST_SUITE_P(
    Conversions, FormatIndonesian,
    ::testing::Values(
        // numbers as report memos format them
        FormatCase{"%2.2n", {1234567.5}, "1.234.567,50"}, FormatCase{"%2.0n", {1500.0}, "1.500"},
        FormatCase{"%n", {-1234.567}, "-1.234,57"}, FormatCase{"%2.2f", {1234567.5}, "1234567,50"},
        FormatCase{"%.3f", {0.0005}, "0,001"}, FormatCase{"%f", {-0.004}, "0,00"},
        FormatCase{"%.0f", {2.5}, "3"}, FormatCase{"%.2f", {1.005}, "1,01"},
        FormatCase{"%2.2n", {3612345678901234.0}, "3.612.345.678.901.234,00"},
        FormatCase{"R$ %2.2n", {12.5}, "R$ 12,50"}, FormatCase{"%m", {1500.4}, "Rp. 1.500"},
        FormatCase{"%2.2m", {1500.4}, "Rp. 1.500,40"}, FormatCase{"%m", {Currency{15000000}}, "Rp. 1.500"},
        FormatCase{"%e", {1234.5}, "1,23450000000000E+003"}, FormatCase{"%.3e", {-0.00012345}, "-1,23E-004"},
        FormatCase{"%g", {1234567.5}, "1234567,5"}, FormatCase{"%g", {1e20}, "1E020"},
        FormatCase{"%.3g", {3.14159}, "3,14"},
        // integers
        FormatCase{"%d", {42}, "42"}, FormatCase{"%5d|", {42}, "   42|"}, FormatCase{"%-5d|", {42}, "42   |"},
        FormatCase{"%.4d", {-42}, "-0042"}, FormatCase{"%u", {-1}, "4294967295"},
        FormatCase{"%x", {255}, "FF"}, FormatCase{"%.4x", {255}, "00FF"}, FormatCase{"%x", {-1}, "FFFFFFFF"},
        FormatCase{"%d", {std::int64_t(-9223372036854775807LL - 1)}, "-9223372036854775808"},
        // strings, width and precision
        FormatCase{"%s", {"abc"}, "abc"}, FormatCase{"[%6s]", {"abc"}, "[   abc]"},
        FormatCase{"[%-6s]", {"abc"}, "[abc   ]"}, FormatCase{"[%.2s]", {"abc"}, "[ab]"},
        FormatCase{"[%4s]", {"é"}, "[   é]"}, FormatCase{"[%.1s]", {"éa"}, "[é]"},
        FormatCase{"[%2s]", {"abcdef"}, "[abcdef]"},
        // "*" takes width and precision from the arguments
        FormatCase{"[%*.*f]", {8, 1, 3.14159}, "[     3,1]"}, FormatCase{"[%-*d]", {4, 7}, "[7   ]"},
        // indexes, and the arguments after them
        FormatCase{"%1:s %0:s %s", {"a", "b", "c"}, "b a b"}, FormatCase{"%0:s-%0:s", {"x"}, "x-x"},
        // percent signs and literal text
        FormatCase{"100%%", {}, "100%"}, FormatCase{"%d%% of %s", {5, "total"}, "5% of total"},
        FormatCase{"%D %S", {1, "upper"}, "1 upper"}));

struct BadFormat {
    const char* format;
    std::vector<Variant> args;
    const char* message;
};

class FormatErrors : public ::testing::TestWithParam<BadFormat> {};

TEST_P(FormatErrors, RaiseConvertError)
{
    const BadFormat& c = GetParam();
    try {
        formatString(c.format, c.args, testing::indonesianSettings());
        // FAIL returns from the test, so reaching it means no error was raised.
        FAIL() << "no error for " << c.format;
    } catch (const EConvertError& e) {
        // line() gives the class name, a colon and the message.
        EXPECT_EQ(e.line(), std::string("EConvertError: ") + c.message);
    }
}

// Each of these is rejected: a float for %d, an integer for %f, a number for %s, an unknown code,
// a code without a letter, too few arguments, an index past the end of the list, a non-integer *
// and an empty Variant.
INSTANTIATE_TEST_SUITE_P(
    Errors, FormatErrors,
    ::testing::Values(BadFormat{"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
                      BadFormat{"%f", {1}, "Format '%f' invalid or incompatible with argument"},
                      BadFormat{"%s", {5}, "Format '%s' invalid or incompatible with argument"},
                      BadFormat{"%n", {"1"}, "Format '%n' invalid or incompatible with argument"},
                      BadFormat{"%q", {1}, "Format '%q' invalid or incompatible with argument"},
                      BadFormat{"%5", {1}, "Format '%5' invalid or incompatible with argument"},
                      BadFormat{"%d %d", {1}, "No argument for format '%d %d'"},
                      BadFormat{"%3:d", {1}, "No argument for format '%3:d'"},
                      BadFormat{"%*d", {"x", 1}, "Format '%*d' invalid or incompatible with argument"},
                      BadFormat{"%d", {Variant()}, "Format '%d' invalid or incompatible with argument"}));

TEST(Format, DatesAndCurrencyCountAsFloats)
{
    const FormatSettings s = testing::indonesianSettings();
    const std::vector<Variant> args{DateTime{45886.5}, Currency{12345}};
    // 45886,5 is the date's serial, and Currency 12345 is 1,2345 in ten-thousandths.
    EXPECT_EQ(formatString("%.1f %.4f", args, s), "45886,5 1,2345");
}

TEST(Format, CurrencyLayoutFollowsTheUsersSettings)
{
    FormatSettings s = testing::indonesianSettings();
    // Negative layout 1 puts the minus before the symbol.
    s.negCurrFormat = 1;
    const std::vector<Variant> args{-2500.0};
    EXPECT_EQ(formatString("%m", args, s), "-Rp. 2.500");
    // Layout 0 wraps the amount in parentheses.
    s.negCurrFormat = 0;
    EXPECT_EQ(formatString("%m", args, s), "(Rp. 2.500)");
}

}  // namespace
}  // namespace pt::engine
