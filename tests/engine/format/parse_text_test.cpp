/*
 * Exercises the text-to-value parsers for floats, 32- and 64-bit integers, dates, times and
 * date-times, each in a throwing form and a try form. The separators and the short date format
 * come from the Indonesian fixture, so floats use ',' as the decimal point and dates read day
 * first. A throwing form raises EConvertError, with the input quoted in the message. The try forms
 * return false; the float, integer and date tests seed the output argument and check that it stays
 * unchanged.
 */
#include <gtest/gtest.h>

#include "base/errors.h"
#include "engine/format/date_time.h"
#include "engine/format/parse_text.h"
#include "settings_fixture.h"

namespace pt::engine {
namespace {

TEST(StrToFloat, ReadsTheRecordsDecimalSeparator)
{
    const FormatSettings s = testing::indonesianSettings();
    struct Good {
        const char* text;
        double value;
    };
    // Blanks around the number, a sign, a missing integer or fraction part and an exponent are all
    // accepted: ',5' is 0.5 and '7,' is 7.
    for (const Good g : {Good{"1234,5", 1234.5}, Good{"  -0,25 ", -0.25}, Good{"+3", 3}, Good{",5", 0.5},
                         Good{"1,5E3", 1500}, Good{"2e-2", 0.02}, Good{"7,", 7}}) {
        EXPECT_DOUBLE_EQ(strToFloat(g.text, s), g.value) << g.text;
    }
    // A '.' is rejected under these settings, as are an empty exponent, a doubled sign, inner
    // blanks and '1e999', which exceeds the range of a double.
    for (const char* bad : {"", "abc", "1.234,5", "1234.5", "1,5E", "--1", "1 2", ",", "1e999"}) {
        double untouched = 9;
        EXPECT_FALSE(tryStrToFloat(bad, untouched, s)) << bad;
        EXPECT_EQ(untouched, 9);
    }
    try {
        strToFloat("12x", s);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12x' is not a valid floating point value");
    }
}

TEST(StrToInt, DecimalHexadecimalAndLimits)
{
    EXPECT_EQ(strToInt("42"), 42);
    EXPECT_EQ(strToInt(" -42"), -42);
    // '$' and '0x' both start hexadecimal, so $1F and 0x1f are both 31.
    EXPECT_EQ(strToInt("$1F"), 31);
    EXPECT_EQ(strToInt("0x1f"), 31);
    // INT32_MIN parses even though its magnitude is one more than INT32_MAX; "2147483648" below
    // fails.
    EXPECT_EQ(strToInt("-2147483648"), INT32_MIN);
    std::int64_t extreme = 0;
    EXPECT_TRUE(tryStrToInt64("9223372036854775807", extreme));
    EXPECT_EQ(extreme, INT64_MAX);
    EXPECT_TRUE(tryStrToInt64("-9223372036854775808", extreme));
    EXPECT_EQ(extreme, INT64_MIN);
    std::int32_t narrow = 5;
    std::int64_t wide = 5;
    // Leading blanks are skipped (' -42' passed) but trailing ones are not, so '12 ' fails; a bare
    // '$' or '0x' has no digits.
    for (const char* bad : {"", "-", "2147483648", "12 ", "1.0", "$", "0x", "abc"}) {
        EXPECT_FALSE(tryStrToInt(bad, narrow)) << bad;
    }
    EXPECT_FALSE(tryStrToInt64("9223372036854775808", wide));
    EXPECT_EQ(narrow, 5);
    EXPECT_EQ(wide, 5);
    try {
        strToInt("99999999999");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'99999999999' is not a valid integer value");
    }
}

TEST(StrToDate, OrderFollowsTheShortDateFormat)
{
    FormatSettings s = testing::indonesianSettings();
    // The third argument is the current year. It supplies a missing year ('17/8' in 2031) and
    // anchors two-digit years.
    EXPECT_EQ(decodeDate(strToDate("17/08/2025", s, 2025)), (CalendarDate{2025, 8, 17}));
    EXPECT_EQ(decodeDate(strToDate(" 1/2/2024 ", s, 2025)), (CalendarDate{2024, 2, 1}));
    EXPECT_EQ(decodeDate(strToDate("17/8", s, 2031)), (CalendarDate{2031, 8, 17}));
    // The field order follows shortDateFormat, so m/d/yyyy reads 8/17/2025 as 17 August.
    s.shortDateFormat = "m/d/yyyy";
    EXPECT_EQ(decodeDate(strToDate("8/17/2025", s, 2025)), (CalendarDate{2025, 8, 17}));
    s.shortDateFormat = "yyyy-mm-dd";
    s.dateSeparator = "-";
    EXPECT_EQ(decodeDate(strToDate("2025-08-17", s, 2025)), (CalendarDate{2025, 8, 17}));
}

TEST(StrToDate, TwoDigitYearsUseTheCenturyWindow)
{
    FormatSettings s = testing::indonesianSettings();
    // With window 50 in 2025, two-digit years map into 1975..2074: 74 gives 2074 and 75 gives
    // 1975. The four digits of '0025' are taken as year 25 unchanged.
    s.twoDigitYearCenturyWindow = 50;  // in 2025: 1975 .. 2074
    EXPECT_EQ(decodeDate(strToDate("1/1/74", s, 2025)).year, 2074);
    EXPECT_EQ(decodeDate(strToDate("1/1/75", s, 2025)).year, 1975);
    EXPECT_EQ(decodeDate(strToDate("1/1/0025", s, 2025)).year, 25);
    s.twoDigitYearCenturyWindow = 0;  // always the current century
    EXPECT_EQ(decodeDate(strToDate("1/1/99", s, 2025)).year, 2099);
}

TEST(StrToDate, RejectsWhatIsNoDate)
{
    const FormatSettings s = testing::indonesianSettings();
    // Each field may be in range on its own but form no real date, as in 31 February; a month of
    // 13, the '-' separator and trailing text also fail.
    for (const char* bad : {"", "17", "31/02/2025", "17/13/2025", "17-08-2025", "17/08/2025x", "a/b/c"}) {
        DateTime untouched{3};
        EXPECT_FALSE(tryStrToDate(bad, untouched, s, 2025)) << bad;
        EXPECT_EQ(untouched.days, 3);
    }
    EXPECT_THROW(strToDate("32/01/2025", s, 2025), EConvertError);
}

TEST(StrToTime, HoursMinutesSecondsAndMarkers)
{
    const FormatSettings s = testing::indonesianSettings();
    EXPECT_EQ(decodeTime(strToTime("21:05", s)), (TimeOfDay{21, 5, 0, 0}));
    // A fraction after the seconds becomes milliseconds: .5 is 500.
    EXPECT_EQ(decodeTime(strToTime("9:05:03.5", s)), (TimeOfDay{9, 5, 3, 500}));
    EXPECT_EQ(decodeTime(strToTime("9:05 PM", s)), (TimeOfDay{21, 5, 0, 0}));
    // 12 am maps to hour 0; '13:00 PM' in the failure list shows that a marker needs a 12-hour
    // value.
    EXPECT_EQ(decodeTime(strToTime("12:00 am", s)), (TimeOfDay{0, 0, 0, 0}));
    EXPECT_EQ(decodeTime(strToTime("7", s)), (TimeOfDay{7, 0, 0, 0}));
    for (const char* bad : {"", "24:00", "10:60", "13:00 PM", "10:", "x"}) {
        DateTime untouched{3};
        EXPECT_FALSE(tryStrToTime(bad, untouched, s)) << bad;
    }
}

TEST(StrToDateTime, DateTimeOrEither)
{
    const FormatSettings s = testing::indonesianSettings();
    const DateTime both = strToDateTime("17/08/2025 21:05:03", s, 2025);
    EXPECT_EQ(decodeDate(both), (CalendarDate{2025, 8, 17}));
    EXPECT_EQ(decodeTime(both), (TimeOfDay{21, 5, 3, 0}));
    // A date with no time gives a whole day count, here 45886 for 17 August 2025.
    EXPECT_EQ(strToDateTime("17/08/2025", s, 2025).days, 45886);
    EXPECT_EQ(decodeTime(strToDateTime("06:00", s, 2025)), (TimeOfDay{6, 0, 0, 0}));
    try {
        strToDateTime("17/08/2025 25:00", s, 2025);
        FAIL();
    } catch (const EConvertError& e) {
        // The message names the kind of value expected, and each parser uses its own wording.
        EXPECT_STREQ(e.what(), "'17/08/2025 25:00' is not a valid date and time");
    }
}

}  // namespace
}  // namespace pt::engine
