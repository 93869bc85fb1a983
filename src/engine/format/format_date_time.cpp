/*
 * Renders a DateTime through a format string of date and time codes. formatDateTime checks the
 * value, then DateTimeWriter decodes the date and time once and walks the format left to right,
 * appending to one buffer that take hands back. The codes that stand for whole settings formats
 * (c, t, tt, ddddd, dddddd) call write again on that format with a deeper depth. The three
 * wrappers at the end only choose which format to pass.
 */
#include "engine/format/format_date_time.h"

#include "base/strings.h"

#include "engine/format/date_time.h"

namespace pt::engine {

namespace {

// Pads a one-digit value with a zero, so 7 gives "07"; wider values pass unchanged.
std::string twoDigits(int value)
{
    std::string text = std::to_string(value);
    if (text.size() < 2)
        text.insert(text.begin(), '0');
    return text;
}

// Does the format ask for the 12-hour clock somewhere from `at` on?
bool usesTwelveHours(std::string_view format, std::size_t at)
{
    // Scans only forward from the hour code, so an am/pm marker placed before the hour does not
    // switch it to the 12-hour clock. Quoted text is skipped.
    char quote = 0;
    for (std::size_t i = at; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (startsWithIgnoreCase(format.substr(i), "AM/PM") ||
                   startsWithIgnoreCase(format.substr(i), "A/P") ||
                   startsWithIgnoreCase(format.substr(i), "AMPM")) {
            return true;
        }
    }
    return false;
}

class DateTimeWriter {
public:
    DateTimeWriter(DateTime value, const FormatSettings& settings)
        : value_(value), settings_(settings), date_(decodeDate(value)), time_(decodeTime(value))
    {
    }

    void write(std::string_view format, int depth)
    {
        // Depth 0 is the caller's format, and depth 3 writes nothing, so at most two nested
        // settings formats expand below it.
        if (depth > 2)
            return;  // a settings format naming itself
        // Set by an h code and cleared by the d, m, y, n, s, z, t and c codes. Literal characters,
        // quoted text, separators and am/pm codes leave it alone, so in "hh:mm" the mm still reads
        // as minutes.
        bool afterHour = false;
        std::size_t i = 0;
        while (i < format.size()) {
            const char c = format[i];
            const char u = asciiUpper(c);
            const std::size_t run = codeRunLength(format, i);
            if (c == '"' || c == '\'') {
                const auto end = format.find(c, i + 1);
                // An unclosed quote takes the rest of the format as literal text; i then passes
                // the end and the loop stops.
                const auto stop = end == std::string_view::npos ? format.size() : end;
                out_ += format.substr(i + 1, stop - i - 1);
                i = stop + 1;
                continue;
            }
            switch (u) {
            case 'D':
                writeDay(run, depth);
                afterHour = false;
                i += run;
                continue;
            case 'M':
                // mmm and longer runs stay month names even right after an hour.
                if (afterHour && run <= 2)
                    out_ += run == 1 ? std::to_string(time_.minute) : twoDigits(time_.minute);
                else
                    writeMonth(run);
                afterHour = false;
                i += run;
                continue;
            case 'Y':
                // Runs of three or more letters give the four-digit year.
                out_ += run <= 2 ? twoDigits(date_.year % 100) : fourDigits(date_.year);
                afterHour = false;
                i += run;
                continue;
            case 'H': {
                int hour = time_.hour;
                if (usesTwelveHours(format, i)) {
                    // 13 becomes 1, and both 0 and 12 show as 12.
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                out_ += run == 1 ? std::to_string(hour) : twoDigits(hour);
                afterHour = true;
                i += run;
                continue;
            }
            case 'N':
                out_ += run == 1 ? std::to_string(time_.minute) : twoDigits(time_.minute);
                afterHour = false;
                i += run;
                continue;
            case 'S':
                out_ += run == 1 ? std::to_string(time_.second) : twoDigits(time_.second);
                afterHour = false;
                i += run;
                continue;
            case 'Z':
                out_ += run < 3 ? std::to_string(time_.millisecond) : threeDigits(time_.millisecond);
                afterHour = false;
                i += run;
                continue;
            case 'T':
                // A single t means the short time format; tt and any longer run mean the long one.
                write(run == 1 ? settings_.shortTimeFormat : settings_.longTimeFormat, depth + 1);
                afterHour = false;
                i += run;
                continue;
            case 'C':
                writeC(depth);
                afterHour = false;
                // Only one letter is consumed, so "cc" writes the date and time twice.
                i += 1;
                continue;
            case 'A':
                if (startsWithIgnoreCase(format.substr(i), "AMPM")) {
                    out_ += time_.hour < 12 ? settings_.timeAMString : settings_.timePMString;
                    i += 4;
                    continue;
                }
                if (startsWithIgnoreCase(format.substr(i), "AM/PM")) {
                    // shown in the letter case the format uses
                    out_ += time_.hour < 12 ? format.substr(i, 2) : format.substr(i + 3, 2);
                    i += 5;
                    continue;
                }
                if (startsWithIgnoreCase(format.substr(i), "A/P")) {
                    // A/P shows the letter as written at the A before noon, and the letter as
                    // written at the P from noon on.
                    out_ += time_.hour < 12 ? format.substr(i, 1) : format.substr(i + 2, 1);
                    i += 3;
                    continue;
                }
                // An 'a' that starts none of the three codes falls through and is written as it
                // is.
                break;
            case '/':
                out_ += settings_.dateSeparator;
                ++i;
                continue;
            case ':':
                out_ += settings_.timeSeparator;
                ++i;
                continue;
            default: break;
            }
            out_ += c;
            ++i;
        }
    }

    void writeC(int depth)
    {
        write(settings_.shortDateFormat, depth + 1);
        // The time part follows only when the decoded time differs from a default TimeOfDay.
        if (time_ != TimeOfDay{}) {
            out_ += ' ';
            write(settings_.longTimeFormat, depth + 1);
        }
    }

    std::string take() { return std::move(out_); }

private:
    static std::string fourDigits(int value)
    {
        std::string text = std::to_string(value);
        return text.size() < 4 ? std::string(4 - text.size(), '0') + text : text;
    }

    static std::string threeDigits(int value)
    {
        std::string text = std::to_string(value);
        return text.size() < 3 ? std::string(3 - text.size(), '0') + text : text;
    }

    void writeDay(std::size_t run, int depth)
    {
        // The result of dayOfWeek minus one indexes the day name tables.
        const std::size_t weekday = std::size_t(dayOfWeek(value_) - 1);
        switch (run) {
        case 1: out_ += std::to_string(date_.day); break;
        case 2: out_ += twoDigits(date_.day); break;
        case 3: out_ += settings_.shortDayNames[weekday]; break;
        case 4: out_ += settings_.longDayNames[weekday]; break;
        // Five d's write the short date format; six or more write the long one.
        case 5: write(settings_.shortDateFormat, depth + 1); break;
        default: write(settings_.longDateFormat, depth + 1); break;
        }
    }

    void writeMonth(std::size_t run)
    {
        const std::size_t month = std::size_t(date_.month - 1);
        switch (run) {
        case 1: out_ += std::to_string(date_.month); break;
        case 2: out_ += twoDigits(date_.month); break;
        case 3: out_ += settings_.shortMonthNames[month]; break;
        // Four or more m's give the long month name.
        default: out_ += settings_.longMonthNames[month]; break;
        }
    }

    DateTime value_;
    const FormatSettings& settings_;
    CalendarDate date_;
    TimeOfDay time_;
    std::string out_;
};

}  // namespace

std::string formatDateTime(std::string_view format, DateTime value, const FormatSettings& settings)
{
    // The value is checked before DateTimeWriter's constructor decodes it.
    if (!isValidDateTime(value))
        throwInvalidDateTime(value, settings);
    DateTimeWriter writer(value, settings);
    // An empty format is treated as "c".
    if (format.empty())
        writer.writeC(0);
    else
        writer.write(format, 0);
    return writer.take();
}

std::size_t codeRunLength(std::string_view format, std::size_t at)
{
    std::size_t n = 1;
    // A run is at least one character long and compares letters case-free, so "dD" counts 2.
    // Non-letters form runs too, though '/', ':' and plain characters move on one at a time.
    while (at + n < format.size() && asciiUpper(format[at + n]) == asciiUpper(format[at]))
        ++n;
    return n;
}

std::string dateToStr(DateTime value, const FormatSettings& settings)
{
    return formatDateTime(settings.shortDateFormat, value, settings);
}

std::string timeToStr(DateTime value, const FormatSettings& settings)
{
    return formatDateTime(settings.longTimeFormat, value, settings);
}

std::string dateTimeToStr(DateTime value, const FormatSettings& settings)
{
    return formatDateTime("c", value, settings);
}

}  // namespace pt::engine
