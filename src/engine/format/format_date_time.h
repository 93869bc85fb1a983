#pragma once
// Dates and times to text the way the platform's FormatDateTime, DateToStr, TimeToStr
// and DateTimeToStr do, with names and separators from the run's FormatSettings.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "engine/format/format_settings.h"

namespace pt::engine {

// Codes (letter case free): d dd ddd dddd ddddd (short date) dddddd (long date),
// m mm mmm mmmm (minutes instead of months right after h or hh), yy yyyy, h hh, n nn,
// s ss, z zzz, t (short time) tt (long time), am/pm a/p (12-hour clock, shown as
// written) ampm (the settings' AM/PM texts), c (short date, then long time unless the
// time is zero), / and : (the settings' separators), '..' and ".." literals. Any other
// character stands as it is. An empty format means "c". A value that is no date
// (isValidDateTime) throws EConvertError "'1E300' is not a valid date and time".
std::string formatDateTime(std::string_view format, DateTime value, const FormatSettings& settings);

// How many times the code letter at `at` repeats from there, letter case free ("ddd": 3):
// the token rules above read a code by its run.
std::size_t codeRunLength(std::string_view format, std::size_t at);

std::string dateToStr(DateTime value, const FormatSettings& settings);      // short date format
std::string timeToStr(DateTime value, const FormatSettings& settings);      // long time format
std::string dateTimeToStr(DateTime value, const FormatSettings& settings);  // "c"

}  // namespace pt::engine
