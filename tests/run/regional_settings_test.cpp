/*
 * Tests that ApplyRegionalSettings writes Indonesian values into the currency, number separator
 * and month and day name fields of a FormatSettings and leaves every date, time and currency
 * layout field as it was. It also tests that userFormatSettings under the neutral C.UTF-8 locale
 * gives day-month-year dates and 24-hour times. The first test keeps a copy taken before the call,
 * so each field that must stay can be compared against it.
 */
#include "run/regional_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pt::run {
namespace {

using namespace std::string_literals;

TEST(ApplyRegionalSettings, WritesTheIndonesianFieldsOnly)
{
    // These fields get distinctive values first, so the comparisons with `before` catch any
    // overwrite rather than a match with a default value.
    engine::FormatSettings settings;
    settings.shortDateFormat = "mm/dd/yy"s;
    settings.longTimeFormat = "h:nn:ss ampm"s;
    settings.timeAMString = "vorm."s;
    settings.currencyFormat = 3;
    settings.negCurrFormat = 8;
    settings.dateSeparator = "-"s;
    const engine::FormatSettings before = settings;

    ApplyRegionalSettings(settings);

    EXPECT_EQ(settings.currencyString, "Rp. ");
    EXPECT_EQ(settings.thousandSeparator, ".");
    EXPECT_EQ(settings.decimalSeparator, ",");
    EXPECT_EQ(settings.currencyDecimals, 0);
    EXPECT_EQ(settings.shortMonthNames[4], "Mei");
    EXPECT_EQ(settings.shortMonthNames[7], "Agus");
    EXPECT_EQ(settings.longMonthNames[4], "Mei");
    EXPECT_EQ(settings.longMonthNames[2], "Maret");
    EXPECT_EQ(settings.longMonthNames[11], "Desember");
    EXPECT_EQ(settings.shortDayNames[0], "Min");
    EXPECT_EQ(settings.shortDayNames[6], "Sab");
    EXPECT_EQ(settings.longDayNames[0], "Minggu");
    EXPECT_EQ(settings.longDayNames[5], "Jumat");
    // Every short month name is three bytes long except "Agus", which is four. Streaming the name
    // identifies which entry failed.
    for (const auto& name : settings.shortMonthNames)
        EXPECT_EQ(name.size(), name == "Agus" ? 4u : 3u) << name;

    // What the user's settings chose stays.
    EXPECT_EQ(settings.shortDateFormat, before.shortDateFormat);
    EXPECT_EQ(settings.longTimeFormat, before.longTimeFormat);
    EXPECT_EQ(settings.timeAMString, before.timeAMString);
    EXPECT_EQ(settings.timePMString, before.timePMString);
    EXPECT_EQ(settings.currencyFormat, before.currencyFormat);
    EXPECT_EQ(settings.negCurrFormat, before.negCurrFormat);
    EXPECT_EQ(settings.dateSeparator, before.dateSeparator);
    EXPECT_EQ(settings.timeSeparator, before.timeSeparator);
    EXPECT_EQ(settings.listSeparator, before.listSeparator);
    EXPECT_EQ(settings.longDateFormat, before.longDateFormat);
    EXPECT_EQ(settings.twoDigitYearCenturyWindow, before.twoDigitYearCenturyWindow);
}

#ifndef _WIN32
// Uses the POSIX setenv and unsetenv, so it is built only outside Windows.
TEST(UserFormatSettings, NeutralLocaleGivesDayMonthYearAndTwentyFourHours)
{
    // LC_ALL overrides every other locale variable, so setting it forces the neutral locale. The
    // old value is copied first because setenv may invalidate getenv's pointer. Right after the
    // call it is restored, or removed if it was unset, so later tests see the original
    // environment.
    const char* saved = std::getenv("LC_ALL");
    const std::string value = saved ? saved : "";
    ::setenv("LC_ALL", "C.UTF-8", 1);
    const engine::FormatSettings settings = userFormatSettings();
    saved ? ::setenv("LC_ALL", value.c_str(), 1) : ::unsetenv("LC_ALL");

    EXPECT_EQ(settings.shortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(settings.longTimeFormat, "hh:nn:ss");
    EXPECT_EQ(settings.shortTimeFormat, "hh:nn");
    EXPECT_EQ(settings.dateSeparator, "/");
    EXPECT_EQ(settings.timeSeparator, ":");
}
#endif

}  // namespace
}  // namespace pt::run
