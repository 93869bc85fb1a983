/*
 * Checks the picture formats of formatFloat, along with floatToStr, floatToStrF and currToStr.
 * Pictures are written with . as the decimal point and , as the thousands mark, and the output
 * uses the settings record's separators instead, mostly the Indonesian ones. Rounding goes half
 * away from zero on the digits shown and is decided on 15 significant digits. NaN, infinity and
 * huge values bypass the picture.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/format/format_float.h"
#include "settings_fixture.h"

namespace pt::engine {
namespace {

struct PictureCase {
    const char* format;
    double value;
    const char* expected;
};

class FormatFloatIndonesian : public ::testing::TestWithParam<PictureCase> {};

TEST_P(FormatFloatIndonesian, RendersPicture)
{
    const PictureCase& c = GetParam();
    EXPECT_EQ(formatFloat(c.format, c.value, testing::indonesianSettings()), c.expected)
        << "format " << c.format << " value " << c.value;
}

// 0 forces a digit and # shows one only when needed, so #.## gives ,5 for 0.5 and # gives nothing
// for 0. Sections apply to positive, negative and zero values, and a value that shows as zero
// takes the zero section, so 0.3 gives nol. An empty negative section falls back to the first
// section with a minus. E in either case writes E. E+ always writes the exponent's sign and E-
// writes only a minus. Rounding 9.96 up to 1,0 raises the exponent.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatFloatIndonesian,
    ::testing::Values(
        // the conventions a report shows
        PictureCase{"#,##0.00", 1234567.5, "1.234.567,50"}, PictureCase{"#,##0", 1500, "1.500"},
        PictureCase{"#,##0", 999, "999"}, PictureCase{"#,##0", 1000000, "1.000.000"},
        PictureCase{"#,##0.00", -1234.5, "-1.234,50"}, PictureCase{"0.00", 0.5, "0,50"},
        PictureCase{"#.##", 0.5, ",5"}, PictureCase{"#", 0, ""}, PictureCase{"000", 7, "007"},
        PictureCase{"0", 123456, "123456"}, PictureCase{"##0.0#", 3.1, "3,1"},
        PictureCase{"##0.0#", 3.14159, "3,14"},
        // rounding half away from zero on the digits shown
        PictureCase{"0.00", 0.125, "0,13"}, PictureCase{"0.00", -0.125, "-0,13"}, PictureCase{"0", 2.5, "3"},
        PictureCase{"0", -2.5, "-3"}, PictureCase{"0", 0.49999, "0"}, PictureCase{"#,##0", 999.5, "1.000"},
        PictureCase{"0.0", 9.96, "10,0"},
        // binary noise below the 15th digit does not decide a rounding
        PictureCase{"0.00", 1.005, "1,01"}, PictureCase{"0.00", 2.675, "2,68"},
        PictureCase{"0.00", -1.005, "-1,01"}, PictureCase{"#,##0.00", 1234567.005, "1.234.567,01"},
        PictureCase{"0.00", 0.1 + 0.2, "0,30"}, PictureCase{"0.00", 1.0049, "1,00"},
        // a whole part longer than 15 digits keeps every digit
        PictureCase{"#,##0", 3612345678901234.0, "3.612.345.678.901.234"},
        // sections positive;negative;zero
        PictureCase{"#,##0;(#,##0);-", 1500, "1.500"}, PictureCase{"#,##0;(#,##0);-", -1500, "(1.500)"},
        PictureCase{"#,##0;(#,##0);-", 0, "-"}, PictureCase{"#,##0;(#,##0);nol", 0.3, "nol"},
        PictureCase{"0.00;;\"kosong\"", -2, "-2,00"}, PictureCase{"0.00;;\"kosong\"", 0, "kosong"},
        PictureCase{"0;\"minus \"0", -4, "minus 4"},
        // negative zero and values that round to zero show no sign
        PictureCase{"0.00", -0.0, "0,00"}, PictureCase{"0", -0.3, "0"},
        PictureCase{"#,##0.00", -0.004, "0,00"},
        // literals, quoted and plain, and a semicolon inside quotes
        PictureCase{"\"Rp\" #,##0", 25000, "Rp 25.000"}, PictureCase{"#,##0 'unit'", 3, "3 unit"},
        PictureCase{"#%", 50, "50%"}, PictureCase{"'a;b' 0", 1, "a;b 1"},
        PictureCase{"\"Rp\" #,##0", -25000, "-Rp 25.000"}, PictureCase{"00-00", 1234, "12-34"},
        // exponent forms
        PictureCase{"0.00E+00", 1234.5, "1,23E+03"}, PictureCase{"0.00E+00", 0.00012345, "1,23E-04"},
        PictureCase{"0.00E-00", 1234.5, "1,23E03"}, PictureCase{"0.00e-0", 0.05, "5,00E-2"},
        PictureCase{"0.0E+0", 0, "0,0E+0"}, PictureCase{"0.00E+000", -98765, "-9,88E+004"},
        PictureCase{"0.0E+00", 9.96, "1,0E+01"},
        // an empty picture is floatToStr
        PictureCase{"", 1234567.5, "1234567,5"}));

TEST(FormatFloat, UsesTheRecordsSeparatorsWhateverTheLocale)
{
    FormatSettings plain;  // "." decimals, "," thousands
    EXPECT_EQ(formatFloat("#,##0.00", 1234567.5, plain), "1,234,567.50");
    FormatSettings swapped = plain;
    // The picture's . and , still mean the decimal point and the thousands mark, whatever
    // separators the record holds, even a #.
    swapped.decimalSeparator = "#";
    swapped.thousandSeparator = " ";
    EXPECT_EQ(formatFloat("#,##0.00", 1234567.5, swapped), "1 234 567#50");
}

TEST(FormatFloat, ValuesWithoutDigits)
{
    const FormatSettings s = testing::indonesianSettings();
    // NaN and the infinities ignore the picture and write NAN, INF and -INF.
    EXPECT_EQ(formatFloat("0.00", std::numeric_limits<double>::quiet_NaN(), s), "NAN");
    EXPECT_EQ(formatFloat("0.00", std::numeric_limits<double>::infinity(), s), "INF");
    EXPECT_EQ(formatFloat("0.00", -std::numeric_limits<double>::infinity(), s), "-INF");
}

TEST(FormatFloat, HugeValuesFallBackToGeneralForm)
{
    // 1e20 under #,##0 comes out in general form as 1E20, not as 21 digits with separators.
    EXPECT_EQ(formatFloat("#,##0", 1e20, testing::indonesianSettings()), "1E20");
}

struct GeneralCase {
    double value;
    const char* expected;
};

class FloatToStrCases : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(FloatToStrCases, FifteenSignificantDigits)
{
    // floatToStr keeps 15 significant digits. 1/3 gives fifteen 3s, and 123456789012345678 rounds
    // to 1,23456789012346E17. 999999999999999 still fits, but 1E15 would need 16 digits. 0.000001
    // switches to exponent form where 0.00001 does not.
    EXPECT_EQ(floatToStr(GetParam().value, testing::indonesianSettings()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    General, FloatToStrCases,
    ::testing::Values(GeneralCase{0, "0"}, GeneralCase{-0.0, "0"}, GeneralCase{1234567.5, "1234567,5"},
                      GeneralCase{0.1 + 0.2, "0,3"}, GeneralCase{-2.25, "-2,25"},
                      GeneralCase{1.0 / 3, "0,333333333333333"},
                      GeneralCase{123456789012345678.0, "1,23456789012346E17"}, GeneralCase{1e15, "1E15"},
                      GeneralCase{999999999999999.0, "999999999999999"}, GeneralCase{0.00001, "0,00001"},
                      GeneralCase{0.000001, "1E-6"}, GeneralCase{1.5e-7, "1,5E-7"}));

TEST(FloatToStrF, EachForm)
{
    const FormatSettings s = testing::indonesianSettings();
    // Fixed and Number take the given decimals, and Number adds thousands marks. Exponent takes 4
    // significant digits, with the digits argument, 2, setting the exponent's width. General with
    // precision 3 cannot fit 1234, so it falls to exponent form.
    EXPECT_EQ(floatToStrF(1234.5678, FloatFormat::Fixed, 15, 2, s), "1234,57");
    EXPECT_EQ(floatToStrF(1234.5678, FloatFormat::Number, 15, 2, s), "1.234,57");
    EXPECT_EQ(floatToStrF(1234.5678, FloatFormat::Exponent, 4, 2, s), "1,235E+03");
    // A value that rounds to zero loses its sign.
    EXPECT_EQ(floatToStrF(-0.001, FloatFormat::Fixed, 15, 2, s), "0,00");
    EXPECT_EQ(floatToStrF(1234.5678, FloatFormat::General, 3, 0, s), "1,23E3");
    // The settings give currency no decimals, so 1500.4 shows as 1.500 after the symbol.
    EXPECT_EQ(floatToStrF(1500.4, FloatFormat::Currency, 15, s.currencyDecimals, s), "Rp. 1.500");
}

TEST(CurrencyAmounts, RupiahWithoutDecimals)
{
    FormatSettings s = testing::indonesianSettings();
    // 1234567.5 rounds half away from zero to 1.234.568.
    EXPECT_EQ(floatToStrF(1234567.5, FloatFormat::Currency, 18, s.currencyDecimals, s), "Rp. 1.234.568");
    EXPECT_EQ(floatToStrF(0, FloatFormat::Currency, 18, s.currencyDecimals, s), "Rp. 0");
    // where the symbol stands and how a negative amount looks is the user's choice
    s.currencyFormat = 3;
    // Layout 3 puts the symbol after the amount with a space. Negative layout 8 is the -1.00 $
    // form in the table below.
    s.negCurrFormat = 8;
    EXPECT_EQ(floatToStrF(1500, FloatFormat::Currency, 18, 0, s), "1.500 Rp. ");
    EXPECT_EQ(floatToStrF(-1500, FloatFormat::Currency, 18, 0, s), "-1.500 Rp. ");
}

TEST(CurrencyAmounts, EveryNegativeLayout)
{
    FormatSettings s;
    s.currencyString = "$";
    // The 16 negative layouts in index order, for -1 with two decimals and the default . decimal
    // separator.
    const char* expected[16] = {"($1.00)", "-$1.00",  "$-1.00",   "$1.00-",  "(1.00$)", "-1.00$",
                                "1.00-$",  "1.00$-",  "-1.00 $",  "-$ 1.00", "1.00 $-", "$ 1.00-",
                                "$ -1.00", "1.00- $", "($ 1.00)", "(1.00 $)"};
    for (int layout = 0; layout < 16; ++layout) {
        s.negCurrFormat = layout;
        EXPECT_EQ(floatToStrF(-1, FloatFormat::Currency, 18, 2, s), expected[layout])
            << "negCurrFormat " << layout;
    }
}

TEST(CurrToStr, ExactFourDecimalValue)
{
    const FormatSettings s = testing::indonesianSettings();
    // Currency holds an integer count of ten-thousandths. 12345000 is 1234.5 with trailing zeros
    // dropped, and -1 is -0,0001.
    EXPECT_EQ(currToStr(Currency{12345000}, s), "1234,5");
    EXPECT_EQ(currToStr(Currency{-1}, s), "-0,0001");
    EXPECT_EQ(currToStr(Currency{0}, s), "0");
    // The largest 64-bit value keeps all four decimals.
    EXPECT_EQ(currToStr(Currency{9223372036854775807LL}, s), "922337203685477,5807");
}

}  // namespace
}  // namespace pt::engine
