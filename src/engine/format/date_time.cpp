/*
 * Converts between DateTime day counts and calendar dates through a day ordinal counted from
 * 0001-01-01. Encoding counts the days before the date and subtracts the epoch ordinal. Decoding
 * goes through split, which checks validity and rounds the time to the millisecond, and then walks
 * 400-year, 100-year, 4-year and single-year cycles back to a date.
 */
#include "engine/format/date_time.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "base/errors.h"
#include "engine/format/format_float.h"

namespace pt::engine {

namespace {

constexpr std::int64_t kMsPerDay = 24LL * 60 * 60 * 1000;

// Days from 0001-01-01 to 1899-12-30 in the proleptic Gregorian calendar.
constexpr std::int64_t kEpochOrdinal = 693593;

// For 1899-12-30: y 1898 gives 692770 + 474 - 18 + 4 = 693230, then 334 days for January to
// November and 29 more, which is kEpochOrdinal.
std::int64_t ordinalOf(int year, int month, int day)
{
    // days before the given date counted from 0001-01-01
    const int y = year - 1;
    std::int64_t days = std::int64_t(y) * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m)
        days += daysInMonth(year, m);
    return days + day - 1;
}

CalendarDate dateOfOrdinal(std::int64_t ordinal)
{
    // 400-year cycles of 146097 days, then centuries, 4-year cycles and years
    std::int64_t n = ordinal;
    int year = 1;
    year += int(n / 146097) * 400;
    n %= 146097;
    std::int64_t centuries = n / 36524;
    // The last day of a 400-year cycle, n 146096, would read as a fifth century; it stays in the
    // fourth, leap, century as its day 36524.
    if (centuries == 4)
        centuries = 3;
    year += int(centuries) * 100;
    n -= centuries * 36524;
    year += int(n / 1461) * 4;
    n %= 1461;
    std::int64_t years = n / 365;
    // Likewise day 1460 of a 4-year cycle is the 366th day of its leap year, not a fifth year.
    if (years == 4)
        years = 3;
    year += int(years);
    n -= years * 365;
    int month = 1;
    // Ordinal 693593 reaches year 1899 with n 363; January to November take 334, leaving December
    // 30.
    while (n >= daysInMonth(year, month)) {
        n -= daysInMonth(year, month);
        ++month;
    }
    return {year, month, int(n) + 1};
}

// Whole days and milliseconds of the day, the platform's way for negative values.
struct Split {
    std::int64_t days;
    std::int64_t ms;
};

Split split(DateTime value)
{
    // Beyond the platform's dates the day count overflows the calendar arithmetic.
    if (!isValidDateTime(value))
        throwInvalidDateTime(value, FormatSettings{});
    double whole = std::trunc(value.days);
    // trunc rounds toward zero and the fraction's magnitude is used, so -1.25 splits into -1 days
    // and 21600000 ms (06:00).
    std::int64_t ms = std::llround(std::fabs(value.days - whole) * double(kMsPerDay));
    // A fraction that rounds up to a whole day carries away from zero: 0.9999999999 becomes day 1
    // at 00:00, and -1.9999999999 becomes day -2.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        whole += value.days < 0 ? -1 : 1;
    }
    return {std::int64_t(whole), ms};
}

}  // namespace

void throwInvalidDateTime(DateTime value, const FormatSettings& settings)
{
    throw EConvertError("'" + floatToStr(value.days, settings) + "' is not a valid date and time");
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool tryEncodeDate(int year, int month, int day, DateTime& result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return false;
    // 1900-01-01 is ordinal 693595, giving 2.0.
    result = DateTime{double(ordinalOf(year, month, day) - kEpochOrdinal)};
    return true;
}

bool tryEncodeTime(int hour, int minute, int second, int millisecond, DateTime& result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    const std::int64_t ms = ((std::int64_t(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    result = DateTime{double(ms) / double(kMsPerDay)};
    return true;
}

DateTime encodeDate(int year, int month, int day)
{
    DateTime result;
    if (!tryEncodeDate(year, month, day, result))
        throw EConvertError("Invalid argument to date encode");
    return result;
}

DateTime encodeTime(int hour, int minute, int second, int millisecond)
{
    DateTime result;
    if (!tryEncodeTime(hour, minute, second, millisecond, result))
        throw EConvertError("Invalid argument to time encode");
    return result;
}

DateTime encodeDateTime(const CalendarDate& date, const TimeOfDay& time)
{
    const DateTime d = encodeDate(date.year, date.month, date.day);
    const DateTime t = encodeTime(time.hour, time.minute, time.second, time.millisecond);
    // Negative days take the time with a minus sign so that split reads it back as a positive
    // fraction: 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
    return DateTime{d.days < 0 ? d.days - t.days : d.days + t.days};
}

CalendarDate decodeDate(DateTime value) { return dateOfOrdinal(split(value).days + kEpochOrdinal); }

TimeOfDay decodeTime(DateTime value)
{
    std::int64_t ms = split(value).ms;
    TimeOfDay t;
    // 45296789 ms gives 789 ms, then 45296 s giving 56 s, then 754 min giving 34 min and 12 h:
    // 12:34:56.789.
    t.millisecond = int(ms % 1000);
    ms /= 1000;
    t.second = int(ms % 60);
    ms /= 60;
    t.minute = int(ms % 60);
    t.hour = int(ms / 60);
    return t;
}

int dayOfWeek(DateTime value)
{
    // 1899-12-30 was a Saturday
    const std::int64_t days = split(value).days;
    // Day 0 is a Saturday, so +6 gives 6 and then 7; the +7 and second %7 bring a negative
    // remainder into 0..6, so day -1 gives 6, Friday.
    return int(((days + 6) % 7 + 7) % 7) + 1;
}

DateTime dateOf(DateTime value) { return DateTime{double(split(value).days)}; }

DateTime timeOf(DateTime value) { return DateTime{double(split(value).ms) / double(kMsPerDay), true}; }

DateTime incMonth(DateTime value, int months)
{
    const CalendarDate d = decodeDate(value);
    // Counted in 64 bits: any int of months stays exact, and a result before year 1 or
    // after 9999 is refused before it becomes a calendar date.
    const std::int64_t total = std::int64_t(d.year) * 12 + (d.month - 1) + months;
    // total below 12 means year 0 or earlier. For 2024-01-31 + 1, total 24289 gives February 2024
    // and day min(31, 29) = 29.
    if (total < 12 || total >= 10000 * 12)
        throw EConvertError("Invalid argument to date encode");
    const int year = int(total / 12);
    const int month = int(total % 12) + 1;
    const int day = std::min(d.day, daysInMonth(year, month));
    return encodeDateTime({year, month, day}, decodeTime(value));
}

DateTime localDateTime(std::chrono::system_clock::time_point instant)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceSecond = instant - std::chrono::system_clock::from_time_t(seconds);
    // to_time_t gives whole seconds, and the rest of the instant becomes milliseconds.
    const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count());
    // A leap second 60 becomes 59 and ms is clamped to 0..999, the ranges encodeTime accepts.
    return encodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                          {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), std::clamp(ms, 0, 999)});
}

}  // namespace pt::engine
