/*
 * Checks how formatDateTime turns a format of date and time codes into text under the Indonesian
 * settings. It also checks how dateToStr, timeToStr and dateTimeToStr choose their format. Day,
 * month and year codes read the same in either case. Names, separators and whole formats come from
 * the settings record, and quoted text is copied as it stands. A value outside the calendar raises
 * EConvertError whatever the format holds.
 */
#include <gtest/gtest.h>

#include "base/errors.h"
#include "engine/format/date_time.h"
#include "engine/format/format_date_time.h"
#include "settings_fixture.h"

namespace pt::engine {
namespace {

// A format paired with the text expected for the sample value.
struct DateCase {
    const char* format;
    const char* expected;
};

// Sunday 17 August 2025, 09:05:03.007 in the afternoon's mirror: 21:05:03.007
DateTime afternoon() { return encodeDateTime({2025, 8, 17}, {21, 5, 3, 7}); }

class FormatDateTimeIndonesian : public ::testing::TestWithParam<DateCase> {};

TEST_P(FormatDateTimeIndonesian, RendersCodes)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(formatDateTime(c.format, afternoon(), testing::indonesianSettings()), c.expected)
        << "format " << c.format;
}

// ddddd and dddddd expand to the settings' short and long date formats, and t and tt to the short
// and long time formats. c, like an empty format, gives the short date, a space and the long time.
// The am/pm marker keeps the case it is written in, and ampm writes PM for this hour. q is not a
// code, so it is copied.
INSTANTIATE_TEST_SUITE_P(
    Codes, FormatDateTimeIndonesian,
    ::testing::Values(DateCase{"dddd, dd mmmm yyyy", "Minggu, 17 Agustus 2025"},
                      DateCase{"ddd dd mmm yyyy", "Min 17 Agus 2025"}, DateCase{"d/m/yy", "17/8/25"},
                      DateCase{"dd.mm.yyyy", "17.08.2025"}, DateCase{"ddddd", "17/08/2025"},
                      DateCase{"dddddd", "Minggu, 17 Agustus 2025"}, DateCase{"DD-MM-YYYY", "17-08-2025"},
                      DateCase{"h:n:s", "21:5:3"}, DateCase{"hh:nn:ss.zzz", "21:05:03.007"},
                      DateCase{"z", "7"},
                      // m right after h or hh means minutes
                      DateCase{"hh:mm", "21:05"}, DateCase{"dd/mm/yyyy hh:mm", "17/08/2025 21:05"},
                      DateCase{"h m", "21 5"}, DateCase{"mm hh", "08 21"},
                      // 12-hour clock
                      DateCase{"hh:nn am/pm", "09:05 pm"}, DateCase{"h:nn AM/PM", "9:05 PM"},
                      DateCase{"h:nn Am/Pm", "9:05 Pm"}, DateCase{"h a/p", "9 p"}, DateCase{"h ampm", "9 PM"},
                      // the settings' formats and separators
                      DateCase{"t", "21:05"}, DateCase{"tt", "21:05:03"},
                      DateCase{"c", "17/08/2025 21:05:03"}, DateCase{"", "17/08/2025 21:05:03"},
                      // literals
                      DateCase{"'Tanggal' d mmmm", "Tanggal 17 Agustus"}, DateCase{"\"dd\" dd", "dd 17"},
                      DateCase{"yyyy 'ke' q", "2025 ke q"}));

TEST(FormatDateTime, MonthAndDayNamesFromTheRecord)
{
    // Names come from the settings record, which is why the short names include the four-letter
    // Agus.
    const FormatSettings s = testing::indonesianSettings();
    const char* shortNames[12] = {"Jan", "Feb",  "Mar", "Apr", "Mei", "Jun",
                                  "Jul", "Agus", "Sep", "Okt", "Nov", "Des"};
    const char* longNames[12] = {"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                                 "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};
    for (int month = 1; month <= 12; ++month) {
        // Uses day 1 of each month of 2024.
        const DateTime d = encodeDate(2024, month, 1);
        EXPECT_EQ(formatDateTime("mmm", d, s), shortNames[month - 1]);
        EXPECT_EQ(formatDateTime("mmmm", d, s), longNames[month - 1]);
    }
    // 2025-08-17 is a Sunday: a week of long and short day names
    const char* days[7] = {"Minggu Min", "Senin Sen", "Selasa Sel", "Rabu Rab",
                           "Kamis Kam",  "Jumat Jum", "Sabtu Sab"};
    // 17 to 23 August 2025 run from Sunday to Saturday, so i also indexes the week starting at
    // Minggu.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(formatDateTime("dddd ddd", encodeDate(2025, 8, 17 + i), s), days[i]);
}

TEST(FormatDateTime, TwelveHourClockAtMidnightAndNoon)
{
    const FormatSettings s = testing::indonesianSettings();
    // On the 12-hour clock, hour 0 shows as 12 am and hour 12 as 12 pm. Without a marker, h stays
    // on the 24-hour clock and shows 0.
    EXPECT_EQ(formatDateTime("h:nn am/pm", encodeTime(0, 30, 0, 0), s), "12:30 am");
    EXPECT_EQ(formatDateTime("h:nn am/pm", encodeTime(12, 0, 0, 0), s), "12:00 pm");
    EXPECT_EQ(formatDateTime("h:nn", encodeTime(0, 30, 0, 0), s), "0:30");
}

TEST(DefaultConversions, TimeOmittedWhenZero)
{
    FormatSettings s = testing::indonesianSettings();
    const DateTime day = encodeDate(2025, 8, 17);
    // At midnight, dateTimeToStr writes the date alone.
    EXPECT_EQ(dateTimeToStr(day, s), "17/08/2025");
    EXPECT_EQ(dateToStr(afternoon(), s), "17/08/2025");
    EXPECT_EQ(timeToStr(afternoon(), s), "21:05:03");
    // Serial 0 is 30 December 1899.
    EXPECT_EQ(dateTimeToStr(DateTime{0}, s), "30/12/1899");
    // the user's own short date format stays in force
    s.shortDateFormat = "m/d/yyyy";
    // A slash in the date format stands for the date separator, so m/d/yyyy comes out with dashes.
    s.dateSeparator = "-";
    EXPECT_EQ(dateToStr(day, s), "8-17-2025");
}

TEST(FormatDateTime, SelfReferringSettingsFormatsEnd)
{
    // c names the short date format, which is c again, and tt names itself. Expanding them must
    // stop and return.
    FormatSettings s;
    s.shortDateFormat = "c";
    s.longTimeFormat = "tt";
    EXPECT_NO_THROW(formatDateTime("c", encodeDateTime({2025, 1, 2}, {3, 4, 5, 0}), s));
}

// Formatting a value that is no date gives the conversion error, its number written
// with the run's decimal separator, whatever the format asks for.
TEST(FormatDateTime, AValueBeyondTheDatesIsAConversionError)
{
    // The number in the message uses the settings' comma as its decimal separator, as in 1,5E300.
    const FormatSettings s = testing::indonesianSettings();
    struct Case {
        const char* format;
        double days;
        const char* message;
    };
    // Even a format of literals only, and the empty format, check the value. 2958466.25 is a
    // quarter day past the last day.
    for (const Case& c : {Case{"yyyy", 1e300, "'1E300' is not a valid date and time"},
                          Case{"hh:nn", 1.5e300, "'1,5E300' is not a valid date and time"},
                          Case{"'literal only'", 1e15, "'1E15' is not a valid date and time"},
                          Case{"", -2.5e15, "'-2,5E15' is not a valid date and time"},
                          Case{"dd", 2958466.25, "'2958466,25' is not a valid date and time"}}) {
        SCOPED_TRACE(c.format);
        try {
            formatDateTime(c.format, DateTime{c.days}, s);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // The default conversions check the value too.
    EXPECT_THROW(dateToStr(DateTime{1e13}, s), EConvertError);
    EXPECT_THROW(timeToStr(DateTime{1e13}, s), EConvertError);
    EXPECT_THROW(dateTimeToStr(DateTime{1e13}, s), EConvertError);
}

}  // namespace
}  // namespace pt::engine
