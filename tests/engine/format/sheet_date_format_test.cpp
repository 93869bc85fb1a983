/*
 * Checks sheetDateFormat, which turns a date or time display format into a spreadsheet code, or
 * returns nullopt when the sheet cannot show it. In the expected codes, each separator or literal
 * between fields is wrapped in double quotes, 'nn' minutes become 'mm' and am/pm becomes AM/PM.
 * The named formats 'ddddd', 't' and 'c' expand to the settings' short date, time, or date and
 * time. No code results for milliseconds, lone minutes, custom AM text or month and day names
 * under the Indonesian conventions.
 */
#include "engine/format/sheet_date_format.h"

#include "../indonesian_conventions.h"

#include <gtest/gtest.h>

namespace pt::engine {
namespace {

TEST(SheetDateFormat, DateFormatsBecomeSheetCodesWithTheRunsSeparators)
{
    FormatSettings settings;  // "dd/mm/yyyy", "hh:nn"
    struct Case {
        const char* format;
        bool withTime;
        const char* expected;
    };
    // A single-quoted literal becomes a double-quoted one and takes in the blank after it. A
    // literal already in double quotes passes through as it is.
    const Case cases[] = {
        {"dd/mm/yyyy", false, "dd\"/\"mm\"/\"yyyy"},
        {"d mmm yy", false, "d\" \"mmm\" \"yy"},
        {"dddd, d mmmm yyyy", false, "dddd\", \"d\" \"mmmm\" \"yyyy"},
        {"hh:nn", false, "hh\":\"mm"},
        {"h:mm:ss am/pm", false, "h\":\"mm\":\"ss\" \"AM/PM"},
        {"'Tgl.' dd", false, "\"Tgl. \"dd"},
        {"yyyy\"-\"mm", false, "yyyy\"-\"mm"},
        {"ddddd", false, "dd\"/\"mm\"/\"yyyy"},  // the short date format
        {"t", false, "hh\":\"mm"},               // the short time format
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // The codes quote what the run shows between the parts.
        const auto code = sheetDateFormat(c.format, settings, c.withTime);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, c.expected);
    }
}

TEST(SheetDateFormat, EmptyFormatShowsTheTimeOnlyWhenThereIsOne)
{
    FormatSettings settings;
    settings.shortDateFormat = "dd.mm.yyyy";
    settings.dateSeparator = ".";
    settings.longTimeFormat = "hh:nn:ss";
    // An empty format gives the short date alone; with 'c' and withTime true, a quoted blank and
    // the long time format follow it.
    EXPECT_EQ(sheetDateFormat("", settings, false), std::optional<std::string>("dd\".\"mm\".\"yyyy"));
    EXPECT_EQ(sheetDateFormat("c", settings, true),
              std::optional<std::string>("dd\".\"mm\".\"yyyy\" \"hh\":\"mm\":\"ss"));
}

TEST(SheetDateFormat, PartsNoSheetShowsGiveNoCode)
{
    FormatSettings settings;
    for (const char* format : {"hh:nn:ss.zzz", "nn", "dd/mm nn"}) {
        SCOPED_TRACE(format);
        EXPECT_FALSE(sheetDateFormat(format, settings, false).has_value());
    }
    settings.timeAMString = "pagi";
    EXPECT_FALSE(sheetDateFormat("hh:nn ampm", settings, false).has_value());
    // A short date format of 'ddddd' would expand to itself, so it gives no code.
    settings.shortDateFormat = "ddddd";  // names itself
    EXPECT_FALSE(sheetDateFormat("ddddd", settings, false).has_value());
}

}  // namespace
}  // namespace pt::engine

namespace pt::engine {
namespace {

// A sheet shows month and day names in its reader's language.
TEST(SheetDateFormat, NamesInAnotherLanguageStayText)
{
    FormatSettings settings;
    testing::applyIndonesianConventions(settings);
    // Month names and day abbreviations would show in the reader's language rather than the run's,
    // so only the all-numeric format still gives a code.
    EXPECT_FALSE(sheetDateFormat("dd mmmm yyyy", settings, false).has_value());
    EXPECT_FALSE(sheetDateFormat("ddd dd/mm", settings, false).has_value());
    EXPECT_TRUE(sheetDateFormat("dd/mm/yyyy", settings, false).has_value());
}

}  // namespace
}  // namespace pt::engine
