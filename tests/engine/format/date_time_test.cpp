#include <gtest/gtest.h>

#include "base/errors.h"
#include "engine/format/date_time.h"

namespace pt::engine {
namespace {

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
    EXPECT_EQ(decodeTime(DateTime{-1.25}), (TimeOfDay{6, 0, 0, 0}));
    EXPECT_EQ(encodeDateTime({1899, 12, 29}, {6, 0, 0, 0}).days, -1.25);
}

TEST(DateTime, TimeRoundsToTheMillisecondAndCarriesIntoTheNextDay)
{
    EXPECT_EQ(decodeTime(encodeTime(23, 59, 59, 999)), (TimeOfDay{23, 59, 59, 999}));
    const DateTime almostMidnight{45886.0 + 0.99999999999};
    EXPECT_EQ(decodeDate(almostMidnight), (CalendarDate{2025, 8, 18}));
    EXPECT_EQ(decodeTime(almostMidnight), (TimeOfDay{}));
}

TEST(DateTime, EncodeRejectsImpossibleParts)
{
    struct Bad {
        int y, m, d;
    };
    for (const Bad b : {Bad{2023, 2, 29}, Bad{2024, 13, 1}, Bad{2024, 0, 1}, Bad{2024, 4, 31}, Bad{0, 1, 1},
                        Bad{10000, 1, 1}}) {
        DateTime untouched{7};
        EXPECT_FALSE(tryEncodeDate(b.y, b.m, b.d, untouched));
        EXPECT_EQ(untouched.days, 7);
        EXPECT_THROW(encodeDate(b.y, b.m, b.d), EConvertError);
    }
    EXPECT_THROW(encodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(encodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(encodeTime(0, 0, 0, 1000), EConvertError);
    DateTime leapDay;
    EXPECT_TRUE(tryEncodeDate(2024, 2, 29, leapDay));
    EXPECT_EQ(leapDay.days, 45351);
}

TEST(DateTime, LeapYears)
{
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
    EXPECT_EQ(decodeDate(incMonth(jan31, 1)), (CalendarDate{2024, 2, 29}));
    EXPECT_EQ(decodeTime(incMonth(jan31, 1)), (TimeOfDay{10, 30, 0, 0}));
    EXPECT_EQ(decodeDate(incMonth(jan31, 13)), (CalendarDate{2025, 2, 28}));
    EXPECT_EQ(decodeDate(incMonth(jan31, -2)), (CalendarDate{2023, 11, 30}));
    EXPECT_EQ(decodeDate(incMonth(encodeDate(2024, 3, 15), -15)), (CalendarDate{2022, 12, 15}));
}

TEST(DateTime, DateOfAndTimeOf)
{
    const DateTime v = encodeDateTime({2025, 8, 17}, {12, 0, 0, 0});
    EXPECT_EQ(dateOf(v).days, 45886);
    EXPECT_EQ(timeOf(v).days, 0.5);
    // the time of day is marked as one, so midnight still shows as a time
    EXPECT_TRUE(timeOf(v).timeOfDay);
    EXPECT_TRUE(timeOf(dateOf(v)).timeOfDay);
    EXPECT_FALSE(dateOf(v).timeOfDay);
}

TEST(DateTime, LocalClockReading)
{
    // a later reading is a later local time
    const auto instant = std::chrono::system_clock::from_time_t(1755400000);
    EXPECT_LT(localDateTime(instant).days, localDateTime(instant + std::chrono::seconds(1)).days);
    // whole seconds of one reading map onto whole seconds of the wall clock
    EXPECT_EQ(decodeTime(localDateTime(instant + std::chrono::milliseconds(250))).millisecond, 250);
}

}  // namespace
}  // namespace pt::engine
