/*
 * Checks the calendar arithmetic on day serials, where a DateTime counts 30 December 1899 as day 0
 * and its fraction is the time of day. Known days pin encoding, decoding and weekday against each
 * other. The other tests cover negative serials, rounding to the millisecond, parts that cannot be
 * a date or time, values outside 1 January 1 to 31 December 9999, stepping by months and reading
 * the local clock. Failures are expected as EConvertError, checked by message where the text
 * matters.
 */
#include <gtest/gtest.h>

#include "base/errors.h"
#include "engine/format/date_time.h"

#include <functional>
#include <limits>

namespace pt::engine {
namespace {

// One day whose serial and weekday are fixed, so a single case checks encodeDate, decodeDate and
// dayOfWeek against each other.
struct KnownDay {
    CalendarDate date;
    double serial;
    int weekday;  // 1 = Sunday
};

class KnownDays : public ::testing::TestWithParam<KnownDay> {};

TEST_P(KnownDays, EncodeDecodeAndWeekday)
{
    const KnownDay& k = GetParam();
    EXPECT_EQ(encodeDate(k.date.year, k.date.month, k.date.day).days, k.serial);
    EXPECT_EQ(decodeDate(DateTime{k.serial}), k.date);
    EXPECT_EQ(dayOfWeek(DateTime{k.serial}), k.weekday);
}

// Serial 0 is 30 December 1899, a Saturday (7). 1 January 1900 is 2 and 1 March 1900 is 61 = 2 +
// 31 + 28, so 1900 has no 29 February. The last two cases are the ends of the range, -693593 and
// 2958465.
INSTANTIATE_TEST_SUITE_P(Calendar, KnownDays,
                         ::testing::Values(KnownDay{{1899, 12, 30}, 0, 7}, KnownDay{{1899, 12, 29}, -1, 6},
                                           KnownDay{{1900, 1, 1}, 2, 2}, KnownDay{{1900, 3, 1}, 61, 5},
                                           KnownDay{{2000, 2, 29}, 36585, 3},
                                           KnownDay{{2025, 8, 17}, 45886, 1}, KnownDay{{1, 1, 1}, -693593, 2},
                                           KnownDay{{9999, 12, 31}, 2958465, 6}));

TEST(DateTime, NegativeValuesKeepAPositiveTime)
{
    // -1.25 is 29 December 1899, 06:00
    EXPECT_EQ(decodeDate(DateTime{-1.25}), (CalendarDate{1899, 12, 29}));
    // Below zero the fraction still counts forward in the day, so -1.25 is day -1 plus six hours,
    // not six hours before day -1 ends.
    EXPECT_EQ(decodeTime(DateTime{-1.25}), (TimeOfDay{6, 0, 0, 0}));
    // Encoding mirrors this by taking the time away from a negative day: -1 - 0.25 = -1.25.
    EXPECT_EQ(encodeDateTime({1899, 12, 29}, {6, 0, 0, 0}).days, -1.25);
}

TEST(DateTime, TimeRoundsToTheMillisecondAndCarriesIntoTheNextDay)
{
    // A time at the end of the day round-trips to the millisecond.
    EXPECT_EQ(decodeTime(encodeTime(23, 59, 59, 999)), (TimeOfDay{23, 59, 59, 999}));
    // 0.99999999999 of a day lies about 0.0009 ms short of midnight, under half of one millisecond
    // (about 1.16e-8 day), so decoding rounds up into 18 August at 00:00:00.000.
    const DateTime almostMidnight{45886.0 + 0.99999999999};
    EXPECT_EQ(decodeDate(almostMidnight), (CalendarDate{2025, 8, 18}));
    EXPECT_EQ(decodeTime(almostMidnight), (TimeOfDay{}));
}

TEST(DateTime, EncodeRejectsImpossibleParts)
{
    struct Bad {
        int y, m, d;
    };
    // 2023 is not a leap year, months run from 1 to 12, April has 30 days and years run from 1 to
    // 9999.
    for (const Bad b : {Bad{2023, 2, 29}, Bad{2024, 13, 1}, Bad{2024, 0, 1}, Bad{2024, 4, 31}, Bad{0, 1, 1},
                        Bad{10000, 1, 1}}) {
        DateTime untouched{7};
        // tryEncodeDate reports failure by its result and leaves the output as it was, here 7.
        // encodeDate throws instead.
        EXPECT_FALSE(tryEncodeDate(b.y, b.m, b.d, untouched));
        EXPECT_EQ(untouched.days, 7);
        EXPECT_THROW(encodeDate(b.y, b.m, b.d), EConvertError);
    }
    // Hours, minutes and milliseconds stop at 23, 59 and 999.
    EXPECT_THROW(encodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(encodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(encodeTime(0, 0, 0, 1000), EConvertError);
    DateTime leapDay;
    EXPECT_TRUE(tryEncodeDate(2024, 2, 29, leapDay));
    EXPECT_EQ(leapDay.days, 45351);
}

// A serial that no date can have, with the text the error message is expected to quote for it.
struct BeyondTheDates {
    double days;
    const char* shown;  // the value as the error quotes it
};

// Lets the test framework show each parameter by its quoted text rather than by its bytes.
void PrintTo(const BeyondTheDates& c, std::ostream* os) { *os << c.shown; }

class DatesBeyondThePlatform : public ::testing::TestWithParam<BeyondTheDates> {};

// Such values overflowed the calendar arithmetic (a year of some billions, a day count
// that no integer holds); every reading of them is the platform's conversion error.
TEST_P(DatesBeyondThePlatform, EveryReadingIsAConversionError)
{
    const DateTime value{GetParam().days};
    EXPECT_FALSE(isValidDateTime(value));
    // Every reading function runs on the same value, and each one must throw by itself, not just
    // the first.
    const std::vector<std::pair<const char*, std::function<void()>>> readings = {
        {"decodeDate", [&] { decodeDate(value); }}, {"decodeTime", [&] { decodeTime(value); }},
        {"dayOfWeek", [&] { dayOfWeek(value); }},   {"dateOf", [&] { dateOf(value); }},
        {"timeOf", [&] { timeOf(value); }},         {"incMonth", [&] { incMonth(value, 1); }}};
    for (const auto& [name, read] : readings) {
        SCOPED_TRACE(name);
        // ADD_FAILURE, unlike FAIL, lets the loop go on, so a missing error is reported for each
        // reading under its SCOPED_TRACE name.
        try {
            read();
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.what(), std::string("'") + GetParam().shown + "' is not a valid date and time");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, DatesBeyondThePlatform,
    ::testing::Values(BeyondTheDates{1e13, "10000000000000"}, BeyondTheDates{-1e13, "-10000000000000"},
                      BeyondTheDates{1e300, "1E300"}, BeyondTheDates{-1e300, "-1E300"},
                      BeyondTheDates{9.3e18, "9.3E18"}, BeyondTheDates{2958466, "2958466"},
                      BeyondTheDates{-693593.5, "-693593.5"}, BeyondTheDates{-693594, "-693594"},
                      BeyondTheDates{std::numeric_limits<double>::infinity(), "INF"},
                      BeyondTheDates{std::numeric_limits<double>::quiet_NaN(), "NAN"}));

TEST(DateTime, TheFirstAndLastMomentsAreDates)
{
    // kMinDateTime decodes to the first day of year 1 at midnight.
    EXPECT_EQ(decodeDate(DateTime{kMinDateTime}), (CalendarDate{1, 1, 1}));
    EXPECT_EQ(decodeTime(DateTime{kMinDateTime}), (TimeOfDay{}));
    // The last millisecond of 9999 is still valid and falls on a Friday (6). It decodes without
    // rounding over into year 10000.
    const DateTime lastMillisecond = encodeDateTime({9999, 12, 31}, {23, 59, 59, 999});
    EXPECT_TRUE(isValidDateTime(lastMillisecond));
    EXPECT_EQ(decodeDate(lastMillisecond), (CalendarDate{9999, 12, 31}));
    EXPECT_EQ(decodeTime(lastMillisecond), (TimeOfDay{23, 59, 59, 999}));
    EXPECT_EQ(dayOfWeek(lastMillisecond), 6);
}

TEST(DateTime, IncMonthBeyondTheYearsIsAnEncodeError)
{
    const DateTime day = encodeDate(2025, 8, 17);
    // Counting from August 2025, 12 * 7975 months reaches year 10000 and -12 * 2025 reaches year
    // 0. The int extremes must be rejected the same way, with the encode message rather than the
    // conversion error.
    for (const int months :
         {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 12 * 7975, -12 * 2025}) {
        SCOPED_TRACE(months);
        try {
            incMonth(day, months);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), "Invalid argument to date encode");
        }
    }
    // These are the closest steps that stay inside: 2025 + 7974 = 9999 and August + 4 = December,
    // then 2025 - 2024 = 1 and August - 7 = January.
    EXPECT_EQ(decodeDate(incMonth(day, 12 * 7974 + 4)), (CalendarDate{9999, 12, 17}));
    EXPECT_EQ(decodeDate(incMonth(day, -12 * 2024 - 7)), (CalendarDate{1, 1, 17}));
}

TEST(DateTime, LeapYears)
{
    // A year is a leap year when it divides by 4, except for centuries that do not divide by 400:
    // 2000 is one, 1900 and 2100 are not.
    EXPECT_TRUE(isLeapYear(2024));
    EXPECT_TRUE(isLeapYear(2000));
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_FALSE(isLeapYear(2025));
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2100, 2), 28);
}

TEST(DateTime, IncMonthClampsTheDayAndKeepsTheTime)
{
    const DateTime jan31 = encodeDateTime({2024, 1, 31}, {10, 30, 0, 0});
    // The day is cut to the target month's length. 31 January plus one month is 29 February in
    // leap 2024, plus 13 months is 28 February 2025, and minus two months is 30 November.
    EXPECT_EQ(decodeDate(incMonth(jan31, 1)), (CalendarDate{2024, 2, 29}));
    EXPECT_EQ(decodeTime(incMonth(jan31, 1)), (TimeOfDay{10, 30, 0, 0}));
    EXPECT_EQ(decodeDate(incMonth(jan31, 13)), (CalendarDate{2025, 2, 28}));
    EXPECT_EQ(decodeDate(incMonth(jan31, -2)), (CalendarDate{2023, 11, 30}));
    // Stepping back crosses a year boundary: March 2024 minus 15 months is December 2022.
    EXPECT_EQ(decodeDate(incMonth(encodeDate(2024, 3, 15), -15)), (CalendarDate{2022, 12, 15}));
}

TEST(DateTime, DateOfAndTimeOf)
{
    const DateTime v = encodeDateTime({2025, 8, 17}, {12, 0, 0, 0});
    // dateOf keeps the whole days and timeOf keeps the fraction, noon being 0.5.
    EXPECT_EQ(dateOf(v).days, 45886);
    EXPECT_EQ(timeOf(v).days, 0.5);
    // the time of day is marked as one, so midnight still shows as a time
    EXPECT_TRUE(timeOf(v).timeOfDay);
    EXPECT_TRUE(timeOf(dateOf(v)).timeOfDay);
    // dateOf clears the time-of-day flag.
    EXPECT_FALSE(dateOf(v).timeOfDay);
}

TEST(DateTime, LocalClockReading)
{
    // a later reading is a later local time
    const auto instant = std::chrono::system_clock::from_time_t(1755400000);
    // Local readings grow with the instant.
    EXPECT_LT(localDateTime(instant).days, localDateTime(instant + std::chrono::seconds(1)).days);
    // whole seconds of one reading map onto whole seconds of the wall clock
    EXPECT_EQ(decodeTime(localDateTime(instant + std::chrono::milliseconds(250))).millisecond, 250);
}

}  // namespace
}  // namespace pt::engine
