/*
 * Translates a formatDateTime pattern into a spreadsheet number format code, or nullopt when the
 * code could not be sure to show the same text. DateCodeWriter walks the pattern token by token,
 * writing codes through code and quoted text through literal, and expands t, c, ddddd and dddddd
 * by recursing into the settings' formats. out_, the open-quote flag and the last code are shared
 * across that recursion, so take must come last to close a quote left open.
 */
#include "engine/format/sheet_date_format.h"

#include "base/strings.h"
#include "engine/format/format_date_time.h"

namespace pt::engine {

namespace {

// Mirrors the token rules of formatDateTime, writing sheet codes instead of values.
class DateCodeWriter {
public:
    DateCodeWriter(const FormatSettings& settings, bool withTime)
        : settings_(settings), withTime_(withTime), englishNames_(hasEnglishNames(settings))
    {
    }

    bool write(std::string_view format, int depth)
    {
        // Depth 0 is the caller's pattern; settings formats may expand into one another twice more
        // before the answer becomes nullopt.
        if (depth > 2)
            return false;
        bool afterHour = false;
        std::size_t i = 0;
        while (i < format.size()) {
            const char c = format[i];
            // run is the length codeRunLength reports at i, and a case below steps past it.
            const std::size_t run = codeRunLength(format, i);
            if (c == '"' || c == '\'') {
                const auto end = format.find(c, i + 1);
                // An unclosed quote runs to the end; i then passes the end and the loop stops.
                const auto stop = end == std::string_view::npos ? format.size() : end;
                literal(format.substr(i + 1, stop - i - 1));
                i = stop + 1;
                continue;
            }
            bool ok = true;
            switch (asciiUpper(c)) {
            case 'D':
                ok = day(run, depth);
                afterHour = false;
                break;
            case 'M':
                // Right after an hour "m" and "mm" are minutes, in the sheet as here.
                if (afterHour && run <= 2)
                    code(run == 1 ? "m" : "mm");
                else if (run >= 3 && !englishNames_)
                    return false;
                else
                    code(run == 1 ? "m" : run == 2 ? "mm" : run == 3 ? "mmm" : "mmmm");
                afterHour = false;
                break;
            case 'Y':
                // One or two letters give "yy", three or more "yyyy".
                code(run <= 2 ? "yy" : "yyyy");
                afterHour = false;
                break;
            case 'H':
                code(run == 1 ? "h" : "hh");
                afterHour = true;
                break;
            case 'N':
                // The sheet reads "mm" as minutes only after an hour.
                if (!lastCodeIsHour())
                    return false;
                code(run == 1 ? "m" : "mm");
                afterHour = false;
                break;
            case 'S':
                code(run == 1 ? "s" : "ss");
                afterHour = false;
                break;
            // Milliseconds have no sheet code here, so the whole pattern gives nullopt.
            case 'Z': return false;
            case 'T':
                ok = write(run == 1 ? settings_.shortTimeFormat : settings_.longTimeFormat, depth + 1);
                afterHour = false;
                break;
            case 'C':
                ok = dateAndTime(depth);
                afterHour = false;
                // Only one character is consumed, so "cc" expands twice.
                i += 1;
                continue;
            case 'A':
                // A sheet's AM/PM shows its own texts, so "ampm" is kept only when the settings
                // show the English ones.
                if (startsWithIgnoreCase(format.substr(i), "AMPM") &&
                    (settings_.timeAMString != "AM" || settings_.timePMString != "PM"))
                    return false;
                if (startsWithIgnoreCase(format.substr(i), "AMPM") ||
                    startsWithIgnoreCase(format.substr(i), "AM/PM")) {
                    code("AM/PM");
                    i += startsWithIgnoreCase(format.substr(i), "AMPM") ? 4 : 5;
                    continue;
                }
                if (startsWithIgnoreCase(format.substr(i), "A/P")) {
                    code("A/P");
                    i += 3;
                    continue;
                }
                // An "a" that starts no marker is literal. Here and for separators and other
                // literals afterHour is left as it was, so in "h:mm" the "mm" still reads as
                // minutes.
                literal(format.substr(i, 1));
                i += 1;
                continue;
            case '/':
                literal(settings_.dateSeparator);
                i += 1;
                continue;
            case ':':
                literal(settings_.timeSeparator);
                i += 1;
                continue;
            default:
                literal(format.substr(i, 1));
                i += 1;
                continue;
            }
            if (!ok)
                return false;
            i += run;
        }
        return true;
    }

    bool dateAndTime(int depth)
    {
        if (!write(settings_.shortDateFormat, depth + 1))
            return false;
        if (!withTime_)
            return true;
        literal(" ");
        // Date and time are joined by a blank; without withTime only the date is written.
        return write(settings_.longTimeFormat, depth + 1);
    }

    std::string take()
    {
        closeLiteral();
        // out_ is moved out, so the writer is spent after take.
        return std::move(out_);
    }

private:
    bool day(std::size_t run, int depth)
    {
        // Day names need the English names, as month names do.
        if ((run == 3 || run == 4) && !englishNames_)
            return false;
        switch (run) {
        case 1: code("d"); return true;
        case 2: code("dd"); return true;
        case 3: code("ddd"); return true;
        case 4: code("dddd"); return true;
        // Five letters expand the short date format, six or more the long one.
        case 5: return write(settings_.shortDateFormat, depth + 1);
        default: return write(settings_.longDateFormat, depth + 1);
        }
    }

    void code(std::string_view text)
    {
        closeLiteral();
        out_ += text;
        // Remembered so an n run can check that it follows an hour.
        lastCode_ = text;
    }

    // Literal text is quoted whole: a sheet would read letters, "." or "/" as codes or
    // as the reader's own separators.
    void literal(std::string_view text)
    {
        for (const char c : text) {
            if (c == '"') {
                closeLiteral();
                // A double quote is written escaped outside any quoted run.
                out_ += "\\\"";
                continue;
            }
            if (!inLiteral_) {
                // Opens a quote only when none is open, so "at " followed by an hour code comes
                // out as "at "hh.
                out_ += '"';
                inLiteral_ = true;
            }
            out_ += c;
        }
    }

    void closeLiteral()
    {
        if (inLiteral_)
            out_ += '"';
        inLiteral_ = false;
    }

    // A sheet names months and days in its reader's language: only names the run shows
    // in English are sure to read the same.
    static bool hasEnglishNames(const FormatSettings& settings)
    {
        // A default-constructed FormatSettings holds the English names to compare with.
        const FormatSettings english;
        return settings.shortMonthNames == english.shortMonthNames &&
               settings.longMonthNames == english.longMonthNames &&
               settings.shortDayNames == english.shortDayNames &&
               settings.longDayNames == english.longDayNames;
    }

    bool lastCodeIsHour() const { return lastCode_ == "h" || lastCode_ == "hh"; }

    const FormatSettings& settings_;
    bool withTime_;
    bool englishNames_;
    std::string out_;
    std::string lastCode_;
    bool inLiteral_ = false;
};

}  // namespace

std::optional<std::string> sheetDateFormat(std::string_view format, const FormatSettings& settings,
                                           bool withTime)
{
    DateCodeWriter writer(settings, withTime);
    // An empty pattern is read as "c".
    const bool written = format.empty() ? writer.dateAndTime(0) : writer.write(format, 0);
    if (!written)
        return std::nullopt;
    std::string code = writer.take();
    // A pattern that writes nothing gives nullopt rather than an empty code.
    if (code.empty())
        return std::nullopt;
    return code;
}

}  // namespace pt::engine
