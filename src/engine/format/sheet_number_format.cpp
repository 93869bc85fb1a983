/*
 * Turns a numeric display format into a spreadsheet number format code, or into an empty string
 * when there is none. sheetNumberFormat sends text with a '%' to fromFormatSpecifier, which parses
 * one Format-style specifier, builds the number code from its type and precision, and quotes the
 * text around it. When that fails and the text holds '#' or '0', the text goes to fromPicture
 * instead, which keeps placeholders and separators and quotes everything else. Both build on
 * quoted and decimals.
 */
#include "engine/format/sheet_number_format.h"

#include <cctype>
#include <string_view>

namespace pt::engine {

namespace {

// Wraps text as a sheet literal, for example ab"c becomes "ab""c". Empty text gives an empty
// string, so no stray "" pair appears in the code.
std::string quoted(std::string_view text)
{
    if (text.empty())
        return {};
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += "\"\"";  // cannot stand inside a quoted literal: close, escape, reopen
        else
            out.push_back(c);
    }
    return out + "\"";
}

std::string decimals(int count)
{
    // For example 3 gives ".000"; zero or a negative count gives no decimal part at all.
    return count > 0 ? "." + std::string(std::size_t(count), '0') : std::string();
}

// "%[index:][-][width][.precision]type" with literal text around it.
std::string fromFormatSpecifier(std::string_view pattern, const FormatSettings& settings)
{
    std::size_t percent = pattern.find('%');
    // Only a pattern with exactly one '%' is handled; none, or two or more, gives no sheet form.
    if (percent == std::string_view::npos || pattern.find('%', percent + 1) != std::string_view::npos)
        return {};
    std::size_t i = percent + 1;
    // Advances the shared cursor `i` over a run of digits and returns that run, which may be
    // empty.
    auto digits = [&] {
        std::size_t start = i;
        while (i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])))
            ++i;
        return pattern.substr(start, i - start);
    };
    std::string_view first = digits();
    // A digit run followed by ':' was an index, not a width, so it is dropped and the width is
    // read after the '-'. For "%0:8.2n" the first run is "0", then "8" is the width; for "%8.2n"
    // the first run "8" is already the width.
    if (i < pattern.size() && pattern[i] == ':') {
        ++i;
        first = {};
    }
    if (i < pattern.size() && pattern[i] == '-')
        ++i;
    if (first.empty())
        digits();
    int precision = -1;
    if (i < pattern.size() && pattern[i] == '.') {
        ++i;
        std::string_view p = digits();
        // A '.' with no digits after it means precision 0.
        precision = p.empty() ? 0 : std::stoi(std::string(p));
    }
    // The specifier ended before its type letter, so there is nothing to convert.
    if (i >= pattern.size())
        return {};
    char type = char(std::tolower(static_cast<unsigned char>(pattern[i])));
    std::string_view before = pattern.substr(0, percent), after = pattern.substr(i + 1);

    std::string number;
    switch (type) {
    case 'n': number = "#,##0" + decimals(precision < 0 ? 2 : precision); break;
    case 'f': number = "0" + decimals(precision < 0 ? 2 : precision); break;
    case 'd': number = "0"; break;
    // The precision counts all digits, so one digit stands before the point: "%.4e" gives
    // "0.000E+000".
    case 'e': number = "0" + decimals(precision < 0 ? 14 : std::max(precision - 1, 0)) + "E+000"; break;
    case 'm': {
        // Without a precision the currency's own decimals apply. currencyFormat 1 puts the symbol
        // after the amount, 2 puts it before with a space, 3 puts it after with a space, and any
        // other value puts it before with no space.
        std::string amount = "#,##0" + decimals(precision < 0 ? settings.currencyDecimals : precision);
        const std::string& symbol = settings.currencyString;
        switch (settings.currencyFormat) {
        case 1: number = amount + quoted(symbol); break;
        case 2: number = quoted(symbol + " ") + amount; break;
        case 3: number = amount + quoted(" " + symbol); break;
        default: number = quoted(symbol) + amount; break;
        }
        break;
    }
    default: return {};  // %g, %s, %x have no fixed sheet form
    }
    // "Total %.2f kg" gives "Total "0.00" kg", each literal in its own quotes.
    return quoted(before) + number + quoted(after);
}

// A FormatFloat picture: digit placeholders, separators, exponents and sections mean
// the same in a sheet; everything else is literal text there too.
std::string fromPicture(std::string_view picture)
{
    std::string out;
    std::string literal;
    auto flush = [&] {
        out += quoted(literal);
        literal.clear();
    };
    for (std::size_t i = 0; i < picture.size(); ++i) {
        char c = picture[i];
        // Quoted runs are copied without their quotes. An unclosed quote runs to the end of the
        // picture, and `i = end` makes the loop step past the closing quote.
        if (c == '"' || c == '\'') {
            std::size_t end = picture.find(c, i + 1);
            if (end == std::string_view::npos)
                end = picture.size();
            literal.append(picture.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '#' || c == '0' || c == ',' || c == '.' || c == ';') {
            // Pending literal text is written first, so it keeps its place before the placeholder.
            flush();
            out.push_back(c);
        } else if ((c == 'E' || c == 'e') && i + 1 < picture.size() &&
                   (picture[i + 1] == '+' || picture[i + 1] == '-')) {
            flush();
            out.push_back('E');
            out.push_back(picture[++i]);
        } else {
            literal.push_back(c);
        }
    }
    flush();
    return out;
}

}  // namespace

std::string sheetNumberFormat(const DisplayFormat& format, const FormatSettings& settings)
{
    const std::string& text = format.formatStr;
    if (format.kind != DisplayKind::Numeric || text.empty())
        return {};
    // "%2.2n" is a Format specifier; "#%" is a picture whose "%" is literal text.
    if (text.find('%') != std::string::npos) {
        std::string viaSpecifier = fromFormatSpecifier(text, settings);
        // "#%" fails as a specifier because no type follows the '%'. It holds '#', so it falls
        // through to fromPicture and gives #"%". Text with a '%' but no '#' or '0' returns the
        // specifier result even when that is empty.
        bool picture = text.find_first_of("#0") != std::string::npos;
        if (!viaSpecifier.empty() || !picture)
            return viaSpecifier;
    }
    return fromPicture(text);
}

}  // namespace pt::engine
