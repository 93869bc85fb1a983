/*
 * Reads text as numbers, dates and times: each try-form scans through small helpers that move a
 * shared position (readNumber, skip, skipBlanks), checks with atEnd that only blanks remain, and
 * writes its result only on success, while each plain form calls its try-form and throws through
 * notValid. scanDate takes the field order from the short date format and places short years by
 * the century window; scanTime handles fractions and AM/PM markers; tryStrToDateTime chains the
 * two. Floats are rebuilt in the C library's notation and read by strtod.
 */
#include "engine/format/parse_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/strings.h"
#include "engine/format/date_time.h"

namespace pt::engine {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only space and tab count; other whitespace makes a parse fail.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Reads an unsigned run of digits; false when none.
bool readNumber(std::string_view text, std::size_t& pos, int& value, int maxDigits = 9)
{
    const std::size_t start = pos;
    value = 0;
    // maxDigits stops the run and leaves pos on the next digit: "12345" with 4 reads 1234. Nine
    // digits at most keep value within int.
    while (pos < text.size() && isDigit(text[pos]) && int(pos - start) < maxDigits)
        value = value * 10 + (text[pos++] - '0');
    return pos > start;
}

bool skip(std::string_view text, std::size_t& pos, std::string_view what)
{
    // An empty separator never matches, so it is never skipped.
    if (what.empty() || text.substr(pos, what.size()) != what)
        return false;
    pos += what.size();
    return true;
}

void skipBlanks(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
}

enum class DateOrder { DMY, MDY, YMD };

DateOrder dateOrderOf(const std::string& shortDateFormat)
{
    // The first D, M or Y letter decides: "yyyy-mm-dd" gives YMD; a format with none of them reads
    // as DMY.
    for (char c : shortDateFormat) {
        switch (asciiUpper(c)) {
        case 'D': return DateOrder::DMY;
        case 'M': return DateOrder::MDY;
        case 'Y': return DateOrder::YMD;
        default: break;
        }
    }
    return DateOrder::DMY;
}

// A year of one or two digits placed in the hundred years the century window allows.
int fullYear(int year, int digits, const FormatSettings& s, int currentYear)
{
    // Years written with three or four digits are taken as written.
    if (digits > 2)
        return year;
    if (s.twoDigitYearCenturyWindow <= 0)
        return currentYear / 100 * 100 + year;
    // With window 50 and current year 2024 the pivot is 1974: "80" gives 1980, while "10" gives
    // 1910, below the pivot, and becomes 2010.
    const int pivot = currentYear - s.twoDigitYearCenturyWindow;
    int result = pivot / 100 * 100 + year;
    if (result < pivot)
        result += 100;
    return result;
}

// A date from `pos` on; leaves pos after it.
bool scanDate(std::string_view text, std::size_t& pos, const FormatSettings& s, int currentYear,
              DateTime& result)
{
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    skipBlanks(text, pos);
    while (count < 3) {
        const std::size_t start = pos;
        // Each field has at most four digits.
        if (!readNumber(text, pos, parts[count], 4))
            return false;
        digits[count] = int(pos - start);
        ++count;
        std::size_t after = pos;
        skipBlanks(text, after);
        // Without a separator pos stays right after the last number, which tryStrToDateTime needs
        // to find the blank before a time.
        if (count == 3 || !skip(text, after, s.dateSeparator))
            break;
        skipBlanks(text, after);
        // pos moves past the separator only when another number must follow, so a trailing
        // separator such as "12/05/" fails the date.
        pos = after;
    }
    // A single number is not a date, so "14:30" falls through to the time parser in
    // tryStrToDateTime.
    if (count < 2)
        return false;
    int year = 0, month = 0, day = 0, yearDigits = 4;
    const DateOrder order = dateOrderOf(s.shortDateFormat);
    // Two fields are day and month (month first for MDY and YMD) in the current year, which is not
    // passed through fullYear.
    if (count == 2) {
        year = currentYear;
        if (order == DateOrder::MDY) {
            month = parts[0];
            day = parts[1];
        } else if (order == DateOrder::DMY) {
            day = parts[0];
            month = parts[1];
        } else {
            month = parts[0];
            day = parts[1];
        }
    } else {
        switch (order) {
        case DateOrder::DMY:
            day = parts[0];
            month = parts[1];
            year = parts[2];
            yearDigits = digits[2];
            break;
        case DateOrder::MDY:
            month = parts[0];
            day = parts[1];
            year = parts[2];
            yearDigits = digits[2];
            break;
        case DateOrder::YMD:
            year = parts[0];
            month = parts[1];
            day = parts[2];
            yearDigits = digits[0];
            break;
        }
        year = fullYear(year, yearDigits, s, currentYear);
    }
    // tryEncodeDate's answer decides, so its false fails the scan.
    return tryEncodeDate(year, month, day, result);
}

bool scanTime(std::string_view text, std::size_t& pos, const FormatSettings& s, DateTime& result)
{
    skipBlanks(text, pos);
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (!readNumber(text, pos, hour, 2))
        return false;
    if (skip(text, pos, s.timeSeparator)) {
        if (!readNumber(text, pos, minute, 2))
            return false;
        if (skip(text, pos, s.timeSeparator)) {
            if (!readNumber(text, pos, second, 2))
                return false;
            bool fraction = false;
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                fraction = true;
            } else {
                // Either "." or the settings' decimal separator starts the fraction.
                fraction = skip(text, pos, s.decimalSeparator);
            }
            if (fraction) {
                const std::size_t start = pos;
                if (!readNumber(text, pos, ms, 3))
                    return false;
                // Scales the fraction to milliseconds: ".5" gives 500, ".05" gives 50.
                for (std::size_t n = pos - start; n < 3; ++n)
                    ms *= 10;
            }
        }
    }
    skipBlanks(text, pos);
    const std::string_view rest = text.substr(pos);
    auto marker = [&](const std::string& word, const char* fallback) {
        // The settings' marker is tried first, then the English one, both ignoring case; only the
        // start of the rest must match, so trailing letters fail later at atEnd.
        for (const std::string_view w : {std::string_view(word), std::string_view(fallback)}) {
            if (!w.empty() && startsWithIgnoreCase(rest, w)) {
                pos += w.size();
                return true;
            }
        }
        return false;
    };
    if (marker(s.timeAMString, "AM")) {
        if (hour < 1 || hour > 12)
            return false;
        // With a marker the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12, 1 PM becomes
        // 13. Without one the hour goes to tryEncodeTime as written.
        hour %= 12;
    } else if (marker(s.timePMString, "PM")) {
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + 12;
    }
    return tryEncodeTime(hour, minute, second, ms, result);
}

bool atEnd(std::string_view text, std::size_t pos)
{
    // pos is a copy, so the caller's position is not moved.
    skipBlanks(text, pos);
    return pos == text.size();
}

[[noreturn]] void notValid(std::string_view text, const char* what)
{
    throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

}  // namespace

bool tryStrToFloat(std::string_view text, double& result, const FormatSettings& settings)
{
    const std::string_view t = trimBlanks(text);
    std::string plain;  // the number in the C library's own notation
    std::size_t pos = 0;
    // Sign, digits, the settings' separator rewritten as '.', more digits; one digit in either
    // part suffices, so with ',' as separator "5," and ",5" both pass.
    if (pos < t.size() && (t[pos] == '+' || t[pos] == '-'))
        plain += t[pos++];
    bool digits = false;
    while (pos < t.size() && isDigit(t[pos])) {
        plain += t[pos++];
        digits = true;
    }
    if (skip(t, pos, settings.decimalSeparator)) {
        plain += '.';
        while (pos < t.size() && isDigit(t[pos])) {
            plain += t[pos++];
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (pos < t.size() && (t[pos] == 'e' || t[pos] == 'E')) {
        plain += 'e';
        ++pos;
        if (pos < t.size() && (t[pos] == '+' || t[pos] == '-'))
            plain += t[pos++];
        // An exponent needs at least one digit after its optional sign.
        if (pos >= t.size() || !isDigit(t[pos]))
            return false;
        while (pos < t.size() && isDigit(t[pos]))
            plain += t[pos++];
    }
    if (pos != t.size())
        return false;
    const double value = std::strtod(plain.c_str(), nullptr);
    // An out-of-range value such as "1E999" comes back infinite and fails.
    if (!std::isfinite(value))
        return false;
    result = value;
    return true;
}

double strToFloat(std::string_view text, const FormatSettings& settings)
{
    double result = 0;
    if (!tryStrToFloat(text, result, settings))
        notValid(text, "floating point value");
    return result;
}

bool tryStrToInt64(std::string_view text, std::int64_t& result)
{
    std::string_view t = text;
    // Only leading blanks are skipped; a trailing blank fails.
    while (!t.empty() && isBlank(t.front()))
        t.remove_prefix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    // The hex prefix follows the sign: "-$1F" gives -31; a prefix with no digits after it fails.
    if (!t.empty() && t.front() == '$') {
        base = 16;
        t.remove_prefix(1);
    } else if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    if (t.empty())
        return false;
    std::uint64_t magnitude = 0;
    // A negative number may reach INT64_MAX + 1, so "-9223372036854775808" parses.
    const std::uint64_t limit = negative ? std::uint64_t(INT64_MAX) + 1 : std::uint64_t(INT64_MAX);
    for (const char c : t) {
        int digit;
        if (isDigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
            digit = std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        else
            return false;
        // Checked before multiplying, so magnitude never passes the limit.
        if (magnitude > (limit - std::uint64_t(digit)) / std::uint64_t(base))
            return false;
        magnitude = magnitude * std::uint64_t(base) + std::uint64_t(digit);
    }
    result = negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
    return true;
}

bool tryStrToInt(std::string_view text, std::int32_t& result)
{
    std::int64_t wide = 0;
    // Parsed at 64 bits first, so an out-of-range value is rejected rather than cut.
    if (!tryStrToInt64(text, wide) || wide < INT32_MIN || wide > INT32_MAX)
        return false;
    result = std::int32_t(wide);
    return true;
}

std::int32_t strToInt(std::string_view text)
{
    std::int32_t result = 0;
    if (!tryStrToInt(text, result))
        notValid(text, "integer value");
    return result;
}

bool tryStrToDate(std::string_view text, DateTime& result, const FormatSettings& settings, int currentYear)
{
    std::size_t pos = 0;
    DateTime date;
    if (!scanDate(text, pos, settings, currentYear, date) || !atEnd(text, pos))
        return false;
    result = date;
    return true;
}

DateTime strToDate(std::string_view text, const FormatSettings& settings, int currentYear)
{
    DateTime result;
    if (!tryStrToDate(text, result, settings, currentYear))
        notValid(text, "date");
    return result;
}

bool tryStrToTime(std::string_view text, DateTime& result, const FormatSettings& settings)
{
    std::size_t pos = 0;
    DateTime time;
    if (!scanTime(text, pos, settings, time) || !atEnd(text, pos))
        return false;
    result = time;
    return true;
}

DateTime strToTime(std::string_view text, const FormatSettings& settings)
{
    DateTime result;
    if (!tryStrToTime(text, result, settings))
        notValid(text, "time");
    return result;
}

bool tryStrToDateTime(std::string_view text, DateTime& result, const FormatSettings& settings,
                      int currentYear)
{
    std::size_t pos = 0;
    DateTime date;
    if (scanDate(text, pos, settings, currentYear, date)) {
        if (atEnd(text, pos)) {
            result = date;
            return true;
        }
        DateTime time;
        // A time may follow only after a blank directly after the date.
        if (pos < text.size() && isBlank(text[pos]) && scanTime(text, pos, settings, time) &&
            atEnd(text, pos)) {
            // The time is added away from zero: day -2 with time 0.5 gives -2.5, as day 2 gives
            // 2.5.
            result = DateTime{date.days < 0 ? date.days - time.days : date.days + time.days};
            return true;
        }
        return false;
    }
    // Text with no leading date is tried as a time alone.
    return tryStrToTime(text, result, settings);
}

DateTime strToDateTime(std::string_view text, const FormatSettings& settings, int currentYear)
{
    DateTime result;
    if (!tryStrToDateTime(text, result, settings, currentYear))
        notValid(text, "date and time");
    return result;
}

}  // namespace pt::engine
