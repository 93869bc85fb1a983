/*
 * Translates locale date and time patterns, in strftime or in Windows picture syntax, into the
 * engine's format codes. Each converter walks its pattern once and gathers literal characters in a
 * pending buffer. That buffer goes through appendLiteral just before each emitted code and at the
 * end, so a whole literal run is quoted or left bare as one unit. isNeutralLocaleName lets the
 * POSIX side skip the C library's default locales.
 */
#include "platform/time_format_rules.h"

#include "base/strings.h"

#include <array>
#include <utility>

namespace pt::platform {

namespace {

std::string_view codeFor(char conversion)
{
    // Both hour forms map to "hh" or "h", shown as 12-hour only where the pattern also has %p; the
    // space-padded %e, %k and %l map to unpadded codes, and composites such as %D and %r expand in
    // place. A conversion not listed returns empty and is dropped.
    static constexpr std::array<std::pair<char, std::string_view>, 22> table{{
        {'d', "dd"},         {'e', "d"},
        {'m', "mm"},         {'y', "yy"},
        {'Y', "yyyy"},       {'b', "mmm"},
        {'h', "mmm"},        {'B', "mmmm"},
        {'a', "ddd"},        {'A', "dddd"},
        {'H', "hh"},         {'I', "hh"},
        {'k', "h"},          {'l', "h"},
        {'M', "nn"},         {'S', "ss"},
        {'p', "ampm"},       {'D', "mm/dd/yy"},
        {'F', "yyyy-mm-dd"}, {'T', "hh:nn:ss"},
        {'R', "hh:nn"},      {'r', "hh:nn:ss ampm"},
    }};
    for (const auto& [c, code] : table)
        if (c == conversion)
            return code;
    return {};
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Literal text as the format syntax needs it: quoted when a letter could be read as a
// code ("h" in "%Hh%M" means the letter h, not an hour).
void appendLiteral(std::string& out, std::string_view literal)
{
    // Quote characters also force quoting, because they delimit literals in the target syntax.
    bool hasLetter = false;
    for (char c : literal)
        hasLetter = hasLetter || isAsciiLetter(c) || c == '"' || c == '\'';
    if (!hasLetter) {
        out += literal;
        return;
    }
    // Each character is quoted on its own: letters and other characters in double quotes, a double
    // quote inside single quotes. Example: the literal at becomes "a""t".
    for (char c : literal) {
        if (c == '"')
            out += "'\"'";
        else {
            out += '"';
            out += c;
            out += '"';
        }
    }
}

}  // namespace

std::string strftimeToFormatString(std::string_view pattern)
{
    std::string out;
    std::string literal;
    auto flushLiteral = [&] {
        appendLiteral(out, literal);
        literal.clear();
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A lone '%' at the pattern's end stays literal text.
        if (c != '%' || i + 1 >= pattern.size()) {
            literal += c;
            continue;
        }
        // Example: "%-d" skips the '-' and reads 'd'; a flag at the very end stays as the
        // conversion and is dropped, since codeFor has nothing for it.
        char conversion = pattern[++i];
        // Flags, widths and the E/O modifiers change nothing the format syntax can say.
        while ((conversion == 'E' || conversion == 'O' || conversion == '-' || conversion == '_' ||
                conversion == '0' || conversion == '^' || conversion == '#') &&
               i + 1 < pattern.size())
            conversion = pattern[++i];
        // %%, %n and %t join the pending literal instead of emitting a code. Trace: "%H:%M" gives
        // "hh", then ":" is flushed bare before "nn", so the result is "hh:nn".
        if (conversion == '%')
            literal += '%';
        else if (conversion == 'n' || conversion == 't')
            literal += ' ';
        else if (const auto code = codeFor(conversion); !code.empty()) {
            flushLiteral();
            out += code;
        }
    }
    flushLiteral();
    return out;
}

std::string windowsPictureToFormatString(std::string_view picture)
{
    std::string out;
    std::string literal;
    auto flushLiteral = [&] {
        appendLiteral(out, literal);
        literal.clear();
    };
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            // A quoted run; two quotes in a row stand for one.
            std::size_t j = i + 1;
            for (; j < picture.size(); ++j) {
                if (picture[j] != '\'')
                    literal += picture[j];
                else if (j + 1 < picture.size() && picture[j + 1] == '\'')
                    literal += picture[++j];
                else
                    break;
            }
            i = j + 1;
            continue;
        }
        // Counts the run of one repeated letter. Example: "dddd" has run 4, and "ddddd" is capped
        // to 4 by the switch.
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        std::string code;
        switch (c) {
        case 'd': code = std::string(std::min<std::size_t>(run, 4), 'd'); break;
        case 'M': code = std::string(std::min<std::size_t>(run, 4), 'm'); break;
        // "y" and "yy" give "yy"; three or more give "yyyy".
        case 'y': code = run <= 2 ? "yy" : "yyyy"; break;
        case 'h':
        // Example: "h:mm:ss tt" becomes "h:nn:ss ampm", with ":" and the space flushed bare.
        case 'H': code = run == 1 ? "h" : "hh"; break;
        case 'm': code = run == 1 ? "n" : "nn"; break;
        case 's': code = run == 1 ? "s" : "ss"; break;
        case 't': code = "ampm"; break;
        case 'g': break;  // the era is not shown
        // Any other character, letters included, joins the literal, which appendLiteral quotes
        // when it holds a letter.
        default: literal.append(run, c); break;
        }
        if (!code.empty()) {
            flushLiteral();
            out += code;
        }
        i += run;
    }
    flushLiteral();
    return out;
}

bool isNeutralLocaleName(std::string_view name)
{
    if (name.empty() || name == "C" || name == "POSIX")
        return true;
    // The "C." prefix is matched without regard to case, so "C.UTF-8" is neutral and "en_US.UTF-8"
    // is not.
    return startsWithIgnoreCase(name, "C.");
}

}  // namespace pt::platform
