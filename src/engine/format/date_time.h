#pragma once
// Calendar arithmetic on engine::DateTime (days since 1899-12-30, the fraction being
// the time of day). Dates before the epoch are negative with a positive time fraction,
// as on the platform: -1.25 is 1899-12-29 06:00.

#include <chrono>

#include "engine/core/variant.h"
#include "engine/format/format_settings.h"

namespace pt::engine {

struct CalendarDate {
    int year = 1899, month = 12, day = 30;
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

struct TimeOfDay {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// The platform's dates: from 0001-01-01 00:00 (-693593) up to the end of 9999-12-31
// (2958466, not included). NaN is none of them.
inline constexpr double kMinDateTime = -693593.0;
inline constexpr double kEndOfDateTime = 2958466.0;
inline bool isValidDateTime(DateTime value)
{
    return value.days >= kMinDateTime && value.days < kEndOfDateTime;
}

// EConvertError "'<value>' is not a valid date and time", the value in general form with
// the separators of `settings`.
[[noreturn]] void throwInvalidDateTime(DateTime value, const FormatSettings& settings);

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// Throw EConvertError ("Invalid argument to date encode" / "... time encode") when a
// part is out of range; the try-forms answer false instead.
DateTime encodeDate(int year, int month, int day);
DateTime encodeTime(int hour, int minute, int second, int millisecond);
bool tryEncodeDate(int year, int month, int day, DateTime& result);
bool tryEncodeTime(int hour, int minute, int second, int millisecond, DateTime& result);
DateTime encodeDateTime(const CalendarDate& date, const TimeOfDay& time);

// The time of day is rounded to the millisecond; a value that rounds up to midnight
// belongs to the next day. These and the other readings of a value below throw
// throwInvalidDateTime's error (with the default separators) for a value that is no
// valid date.
CalendarDate decodeDate(DateTime value);
TimeOfDay decodeTime(DateTime value);

// 1 = Sunday ... 7 = Saturday.
int dayOfWeek(DateTime value);
DateTime dateOf(DateTime value);
// The time of day alone, marked as a time of day.
DateTime timeOf(DateTime value);

// Adds whole months, keeping the time of day; a day past the target month's end
// becomes its last day (31 January + 1 month = 28 or 29 February). A result outside
// the years 1..9999 throws EConvertError ("Invalid argument to date encode").
DateTime incMonth(DateTime value, int months = 1);

// The local wall-clock time of a clock reading.
DateTime localDateTime(std::chrono::system_clock::time_point instant);

}  // namespace pt::engine
