#pragma once
// Text to numbers and dates the way the platform's StrToFloat, StrToInt, StrToDate,
// StrToTime and StrToDateTime read it under the run's FormatSettings. The plain forms
// raise EConvertError with the platform's messages ("'x' is not a valid floating point
// value", "... integer value", "... date", "... time", "... date and time"); the
// try-forms answer false and leave the result untouched.

#include <cstdint>
#include <string_view>

#include "engine/core/variant.h"
#include "engine/format/format_settings.h"

namespace pt::engine {

// Blanks around the number are allowed; the decimal separator is the settings' one;
// an exponent ("1,5E3") is allowed; thousands separators are not.
double strToFloat(std::string_view text, const FormatSettings& settings);
bool tryStrToFloat(std::string_view text, double& result, const FormatSettings& settings);

// Decimal or hexadecimal ("$1F", "0x1F"), optional sign. strToInt is limited to 32 bits.
std::int32_t strToInt(std::string_view text);
bool tryStrToInt(std::string_view text, std::int32_t& result);
bool tryStrToInt64(std::string_view text, std::int64_t& result);

// Day, month and year in the order of the short date format, separated by the date
// separator. A missing year is the current one; a two-digit year is placed by the
// century window; currentYear is the run's year.
DateTime strToDate(std::string_view text, const FormatSettings& settings, int currentYear);
bool tryStrToDate(std::string_view text, DateTime& result, const FormatSettings& settings, int currentYear);

// h[:n[:s[.zzz]]] with the time separator, optionally followed by an AM or PM marker.
DateTime strToTime(std::string_view text, const FormatSettings& settings);
bool tryStrToTime(std::string_view text, DateTime& result, const FormatSettings& settings);

// A date, a time, or a date followed by a blank and a time.
DateTime strToDateTime(std::string_view text, const FormatSettings& settings, int currentYear);
bool tryStrToDateTime(std::string_view text, DateTime& result, const FormatSettings& settings,
                      int currentYear);

}  // namespace pt::engine
