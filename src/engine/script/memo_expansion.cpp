/*
 * Compiles memo text into literal and expression parts, then expands those parts into display
 * text. compileMemo finds each delimited expression with findClose, which balances nesting and
 * skips string literals, splits off any inline " #n…" format, and parses each expression once.
 * expandMemo evaluates the parts in order through the Interpreter, picks each one's format and
 * renders it with formatDisplayValue. matchHighlight binds Value only while it tests the
 * conditions.
 */
#include "engine/script/memo_expansion.h"

#include "base/strings.h"
#include "engine/script/format_bridge.h"
#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "engine/script/script_error.h"

#include <cctype>

namespace pt::engine::script {

namespace {

struct Delimiters {
    std::string open = "[";
    std::string close = "]";
};

// "open,close" is split at the first comma; a missing comma or an empty side keeps the defaults.
// Example: "<%,%>" gives "<%" and "%>", while ",]" and "<%," keep "[" and "]".
Delimiters splitDelimiters(std::string_view text)
{
    Delimiters d;
    const auto comma = text.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 >= text.size())
        return d;
    d.open = std::string(text.substr(0, comma));
    d.close = std::string(text.substr(comma + 1));
    return d;
}

// End of the expression that starts at `from` (just past the opening delimiter): the
// closing delimiter at nesting depth zero, outside string literals. npos when none.
std::size_t findClose(std::string_view text, std::size_t from, const Delimiters& d)
{
    // The closing delimiter is checked before the opening one, so when the two are equal, as in
    // "|,|", the first one found ends the expression. A doubled quote inside a string closes the
    // string and opens it again, so the scan stays inside the string.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\'')
                inString = false;
            continue;
        }
        if (c == '\'') {
            inString = true;
        } else if (text.compare(i, d.close.size(), d.close) == 0) {
            if (depth == 0)
                return i;
            --depth;
            i += d.close.size() - 1;
        } else if (text.compare(i, d.open.size(), d.open) == 0) {
            ++depth;
            i += d.open.size() - 1;
        }
    }
    return std::string_view::npos;
}

// "expr #n%2.2n": the display format written after the expression. Answers the
// expression's own text and sets `format` when there is such a suffix.
std::string_view splitInlineFormat(std::string_view source, std::optional<DisplayFormat>& format)
{
    // The suffix needs a '#' outside quotes with a space before it and n, d or b (either case)
    // after it. Everything after that letter is the format string. Example: "Sum #n%2.2n" gives
    // the expression "Sum", kind Numeric and format "%2.2n". The loop stops one character early
    // because the letter must follow the '#'.
    bool inString = false;
    for (std::size_t i = 0; i + 1 < source.size(); ++i) {
        const char c = source[i];
        if (c == '\'') {
            inString = !inString;
            continue;
        }
        if (inString || c != '#' || i == 0 || source[i - 1] != ' ')
            continue;
        DisplayKind kind;
        switch (std::tolower(static_cast<unsigned char>(source[i + 1]))) {
        case 'n': kind = DisplayKind::Numeric; break;
        case 'd': kind = DisplayKind::DateTime; break;
        case 'b': kind = DisplayKind::Boolean; break;
        default: continue;
        }
        DisplayFormat f;
        f.kind = kind;
        f.formatStr = std::string(source.substr(i + 2));
        format = f;
        return trimView(source.substr(0, i));
    }
    return source;
}

// Returns the first letter after the first '%', in lower case: "%2.2n" gives 'n' and "%8d" gives
// 'd'. It is called only when a '%' is present.
char conversionOf(std::string_view formatStr)
{
    const auto percent = formatStr.find('%');
    for (std::size_t i = percent + 1; i < formatStr.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(formatStr[i])))
            return char(std::tolower(static_cast<unsigned char>(formatStr[i])));
    return '\0';
}

// With a '%', formatString gets one argument whose type follows the conversion letter: d, u and x
// take an integer, s takes text, and anything else takes a double. Without a '%', a non-empty
// format is a float pattern and an empty one gives plain text.
std::string formatNumber(const Variant& value, const DisplayFormat& format, const FormatSettings& settings)
{
    const ValueRules rules{&settings, true};
    if (format.formatStr.find('%') != std::string::npos) {
        const char conv = conversionOf(format.formatStr);
        Variant arg;
        if (conv == 'd' || conv == 'u' || conv == 'x')
            arg = toInteger(value, rules);
        else if (conv == 's')
            arg = toString(value, rules);
        else
            arg = toDouble(value, rules);
        const std::vector<Variant> args{arg};
        return formatString(format.formatStr, args, settings);
    }
    if (format.formatStr.empty())
        return toString(value, rules);
    return formatFloat(format.formatStr, toDouble(value, rules), settings);
}

// The format is "false text,true text": "No,Yes" shows "Yes" for true. Without a comma the words
// True and False are used.
std::string formatBoolean(const Variant& value, const DisplayFormat& format, const FormatSettings& settings)
{
    const bool b = toBoolean(value, ValueRules{&settings, true});
    const auto comma = format.formatStr.find(',');
    if (comma == std::string::npos)
        return b ? "True" : "False";
    return b ? format.formatStr.substr(comma + 1) : format.formatStr.substr(0, comma);
}

}  // namespace

std::size_t CompiledMemo::expressionCount() const
{
    std::size_t n = 0;
    for (const auto& p : parts)
        n += p.expr ? 1 : 0;
    return n;
}

// Walks from one opening delimiter to the next. An opening delimiter with no close ends the scan,
// and the rest stays literal. Blank brackets such as "[ ]" are kept as literal text, delimiters
// included. Neighbouring literal text is merged into one part, which is pushed only just before an
// expression or at the end.
CompiledMemo compileMemo(std::string_view text, std::string_view delimiters)
{
    const Delimiters d = splitDelimiters(delimiters);
    CompiledMemo memo;
    std::string literal;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find(d.open, i);
        if (open == std::string_view::npos)
            break;
        const std::size_t start = open + d.open.size();
        const std::size_t close = findClose(text, start, d);
        if (close == std::string_view::npos)
            break;
        literal.append(text.substr(i, open - i));
        const std::string_view source = text.substr(start, close - start);
        i = close + d.close.size();
        if (trimView(source).empty()) {
            literal.append(text.substr(open, i - open));
            continue;
        }
        if (!literal.empty()) {
            memo.parts.push_back(MemoPart{std::move(literal), nullptr, std::nullopt});
            literal.clear();
        }
        MemoPart part;
        part.text = std::string(source);
        part.expr = parseExpression(splitInlineFormat(source, part.inlineFormat));
        memo.parts.push_back(std::move(part));
    }
    // Appends the text after the last expression, or the whole text when none was found.
    literal.append(text.substr(std::min(i, text.size())));
    if (!literal.empty())
        memo.parts.push_back(MemoPart{std::move(literal), nullptr, std::nullopt});
    return memo;
}

// The hideZeros test runs before the null test, and only a numeric zero or empty value is hidden.
// The format record is copied only when the format names its own separators. Null gives "". A
// value the format cannot convert falls back to its plain text.
std::string formatDisplayValue(const Variant& value, const DisplayFormat& format,
                               const FormatSettings& settings, DateTime now, bool hideZeros)
{
    if (hideZeros && isNumeric(value) && isZeroOrEmpty(value))
        return {};
    // A copy only for a format that names its own separators: the record is large and
    // this runs for every value shown.
    std::optional<FormatSettings> own;
    if (!format.decimalSeparator.empty() || !format.thousandSeparator.empty()) {
        own = settings;
        if (!format.decimalSeparator.empty())
            own->decimalSeparator = format.decimalSeparator;
        if (!format.thousandSeparator.empty())
            own->thousandSeparator = format.thousandSeparator;
    }
    const FormatSettings& local = own ? *own : settings;
    const ValueRules rules{&local, true, now};
    if (value.isNull())
        return {};
    try {
        switch (format.kind) {
        case DisplayKind::Text: return toString(value, rules);
        case DisplayKind::Numeric: return formatNumber(value, format, local);
        case DisplayKind::DateTime:
            if (format.formatStr.empty())
                return toString(value, rules);
            return formatDateTime(format.formatStr, toDateTime(value, rules), local);
        case DisplayKind::Boolean: return formatBoolean(value, format, local);
        }
    } catch (const pt::Exception&) {
        // A value the format cannot take (text under a number format) shows as it is.
        return toString(value, rules);
    }
    return toString(value, rules);
}

// index counts expressions only, so Formats[k] pairs with the k-th expression whatever literal
// text lies between them. result.value ends up holding the last expression's value. soleFormat is
// set only for exactly one expression whose literal parts hold nothing but spaces, tabs, CR or LF:
// " [Total] " gets it, "Sum: [Total]" does not.
MemoResult expandMemo(const CompiledMemo& memo, const MemoFormatting& formatting, Interpreter& interpreter)
{
    MemoResult result;
    const FormatSettings& settings = interpreter.context().formatSettings();
    std::size_t index = 0;
    bool onlyBlanks = true;
    const DisplayFormat* lastFormat = nullptr;
    for (const auto& part : memo.parts) {
        if (!part.expr) {
            result.text += part.text;
            onlyBlanks = onlyBlanks && part.text.find_first_not_of(" \t\r\n") == std::string::npos;
            continue;
        }
        Variant value = interpreter.evaluate(*part.expr);
        const DisplayFormat& format = part.inlineFormat                   ? *part.inlineFormat
                                      : index < formatting.formats.size() ? formatting.formats[index]
                                                                          : formatting.format;
        result.text +=
            formatDisplayValue(value, format, settings, interpreter.context().now(), formatting.hideZeros);
        result.value = std::move(value);
        lastFormat = &format;
        ++index;
    }
    // Here index is 1, so lastFormat was set by the loop.
    if (index == 1 && onlyBlanks)
        result.soleFormat = *lastFormat;
    return result;
}

// The Binding's destructor unbinds Value on every exit: a return from inside the loop, the end of
// the loop, or an exception thrown by evaluate. Conditions are tried in order and blank ones are
// skipped. The interpreter's rules are fetched again for each condition.
std::optional<std::size_t> matchHighlight(const std::vector<std::string>& conditions, const Variant& value,
                                          Interpreter& interpreter)
{
    struct Binding {
        Interpreter& in;
        ~Binding() { in.unbind("Value"); }
    } binding{interpreter};
    interpreter.bind("Value", value);
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        if (trimView(conditions[i]).empty())
            continue;
        const ValueRules rules = interpreter.rules();
        if (toBoolean(interpreter.evaluate(conditions[i]), rules))
            return i;
    }
    return std::nullopt;
}

}  // namespace pt::engine::script
