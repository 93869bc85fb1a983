#pragma once
// Calendar arithmetic on engine::DateTime (days since 1899-12-30, the fraction being
// the time of day). Dates before the epoch are negative with a positive time fraction,
// as on the platform: -1.25 is 1899-12-29 06:00.

#include <chrono>

#include "engine/core/variant.h"

namespace pt::engine {

struct CalendarDate {
    int year = 1899, month = 12, day = 30;
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

struct TimeOfDay {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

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
// belongs to the next day.
CalendarDate decodeDate(DateTime value);
TimeOfDay decodeTime(DateTime value);

// 1 = Sunday ... 7 = Saturday.
int dayOfWeek(DateTime value);
DateTime dateOf(DateTime value);
// The time of day alone, marked as a time of day.
DateTime timeOf(DateTime value);

// Adds whole months, keeping the time of day; a day past the target month's end
// becomes its last day (31 January + 1 month = 28 or 29 February).
DateTime incMonth(DateTime value, int months = 1);

// The local wall-clock time of a clock reading.
DateTime localDateTime(std::chrono::system_clock::time_point instant);

}  // namespace pt::engine
