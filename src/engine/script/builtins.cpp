/*
 * Implements the script's built-in functions and named constants as two case-insensitive tables,
 * each built on first use. A function entry carries its allowed argument count and either a
 * function over evaluated values or one that receives the unevaluated argument nodes. Node
 * functions serve calls that assign to variables, evaluate lazily or look up objects. callBuiltin
 * checks the count, evaluates arguments when the entry needs values, runs the entry and checks any
 * text result against the room granted by ValueRules. The value-only overload serves callers that
 * already hold values and declines node-only entries.
 */
#include "engine/script/builtins.h"
#include "engine/script/builtins_on_nodes.h"

#include "base/errors.h"
#include "base/strings.h"
#include "engine/script/format_bridge.h"
#include "engine/script/script_error.h"
#include "engine/script/text_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace pt::engine::script {

namespace {

const FormatSettings& settingsOf(const ValueRules& rules)
{
    // A null settings pointer falls back to one default-constructed FormatSettings shared by every
    // call.
    static const FormatSettings defaults;
    return rules.settings ? *rules.settings : defaults;
}

// The year a date text without one is placed in: the run's.
int yearOf(const ValueRules& rules) { return decodeDate(rules.now).year; }

using Args = std::vector<Variant>;
using ValueCall = std::function<Variant(const Args&, const ValueRules&)>;
using NodeCall = std::function<Variant(const ArgumentNodes&, CallSite&)>;

// callBuiltin uses onNodes whenever it is set. Format and IIF carry both forms: their node forms
// run there, while the value overload can still run their value forms.
struct Entry {
    std::size_t minArgs;
    std::size_t maxArgs;
    ValueCall onValues;  // empty: the built-in needs its argument nodes
    NodeCall onNodes;    // empty: the arguments' values are enough
};

// The maxArgs of functions with no upper bound; no argument count exceeds it.
constexpr std::size_t kAnyCount = SIZE_MAX;

// Shorthands that convert argument i under the run's rules. They index without a bound check,
// which holds for required arguments because requireCount runs before any value function.
std::string str(const Args& a, std::size_t i, const ValueRules& r) { return toString(a[i], r); }
double num(const Args& a, std::size_t i, const ValueRules& r) { return toDouble(a[i], r); }
std::int64_t integer(const Args& a, std::size_t i, const ValueRules& r) { return toInteger(a[i], r); }
DateTime date(const Args& a, std::size_t i, const ValueRules& r) { return toDateTime(a[i], r); }

// Copy(s, index, count) on characters, positions from 1, clamped like the platform.
std::string copyText(const std::string& s, std::int64_t index, std::int64_t count)
{
    // Works on decoded code points, so a multibyte character counts as one. For example,
    // Copy("héllo", 2, 10) has size 5, and end = 1 + min(10, 4) = 5, giving "éllo".
    const auto codes = decodeUtf8(s);
    const std::int64_t size = std::int64_t(codes.size());
    // An index below 1 is raised to 1. A start past the end, or a count of zero or less, gives the
    // empty text.
    if (index < 1)
        index = 1;
    if (index > size || count <= 0)
        return {};
    const std::int64_t end = index - 1 + std::min(count, size - (index - 1));
    return encodeUtf8(std::vector<std::uint32_t>(codes.begin() + (index - 1), codes.begin() + end));
}

std::int64_t posText(const std::string& sub, const std::string& s)
{
    // An empty needle reports 0, not found, rather than 1. A found position counts code points
    // from 1.
    if (sub.empty())
        return 0;
    const auto hay = decodeUtf8(s), needle = decodeUtf8(sub);
    const auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
    return it == hay.end() ? 0 : std::int64_t(it - hay.begin()) + 1;
}

// Blank means any control character or a space, code 32 or less.
bool isBlank(std::uint32_t c) { return c <= ' '; }

std::string trimText(const std::string& s, bool left, bool right)
{
    // Scans bytes. Each byte of a multibyte UTF-8 character is 0x80 or more, so only ASCII
    // controls and spaces are removed.
    std::size_t b = 0, e = s.size();
    if (left)
        while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
            ++b;
    if (right)
        while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
            --e;
    return s.substr(b, e - b);
}

std::string nameCase(const std::string& s)
{
    auto codes = decodeUtf8(s);
    bool startOfWord = true;
    for (auto& c : codes) {
        // A code point counts as a letter when its upper and lower mappings differ. Letters after
        // the first of a word go lower case.
        const bool letter = upperCode(c) != lowerCode(c);
        if (letter) {
            c = startOfWord ? upperCode(c) : lowerCode(c);
            startOfWord = false;
        } else {
            // A blank, hyphen, dot, apostrophe or opening parenthesis starts a new word. Any other
            // non-letter, such as a digit, does not: "o'NEIL-smith" becomes "O'Neil-Smith", and
            // "3RD" becomes "3rd".
            startOfWord = isBlank(c) || c == '-' || c == '.' || c == '\'' || c == '(';
        }
    }
    return encodeUtf8(codes);
}

std::string replaceText(const std::string& s, const std::string& from, const std::string& to,
                        std::int64_t flags, const ValueRules& rules)
{
    if (from.empty())
        return s;
    // Bit 1 replaces every match (rfReplaceAll) and bit 2 ignores case (rfIgnoreCase). With
    // neither bit, only the first case-sensitive match is replaced.
    const bool all = flags & 1, ignoreCase = flags & 2;
    const std::string hay = ignoreCase ? lowerText(s) : s;
    const std::string needle = ignoreCase ? lowerText(from) : from;
    // When the result can only shrink or keep its length, no room check is needed.
    if (to.size() > from.size()) {
        // Each replacement can grow the text: its length is known before it is made.
        std::size_t found = 0;
        // Counts matches without overlap, as the loop below finds them, and stops at one unless
        // all are replaced. Three matches of "a" to "xyz" in 10 bytes need 10 + 3 × 2 = 16 bytes.
        for (std::size_t at = hay.find(needle); at != std::string::npos;
             at = hay.find(needle, at + needle.size()))
            if (++found, !all)
                break;
        requireTextRoom(rules, s.size() + found * (to.size() - from.size()));
    }
    // The case mapping keeps each letter's byte length, so offsets in hay are offsets in s.
    std::string out;
    std::size_t at = 0;
    for (;;) {
        // The search resumes after the replaced match, so inserted text is never searched and
        // matches never overlap.
        const std::size_t found = hay.find(needle, at);
        if (found == std::string::npos)
            break;
        out.append(s, at, found - at);
        out += to;
        at = found + needle.size();
        if (!all)
            break;
    }
    // Copies the rest after the last match, or the whole text when nothing matched.
    out.append(s, at, std::string::npos);
    return out;
}

Variant absValue(const Variant& v, const ValueRules& r)
{
    // Integers and Currency stay exact in their own type. Every other value becomes a double.
    if (v.is<std::int64_t>())
        return v.get<std::int64_t>() < 0 ? Variant(-v.get<std::int64_t>()) : v;
    if (v.is<Currency>())
        return Currency{std::llabs(v.get<Currency>().scaled)};
    return std::fabs(toDouble(v, r));
}

std::int64_t roundToInteger(double d)
{
    // The bound sits below 2^63 (about 9.22e18), so the cast that follows stays in range. The test
    // is negated, so NaN and infinities fail it too.
    const double r = std::nearbyint(d);  // halves to even, as the platform's Round
    if (!(std::fabs(r) < 9.2e18))
        throw EConvertError("Invalid floating point operation");
    return std::int64_t(r);
}

std::int64_t truncToInteger(double d)
{
    // Truncates toward zero under the same range test as roundToInteger, so -2.7 gives -2.
    const double t = std::trunc(d);
    if (!(std::fabs(t) < 9.2e18))
        throw EConvertError("Invalid floating point operation");
    return std::int64_t(t);
}

std::string chrText(std::int64_t code)
{
    // Any code point from 0 to 0x10FFFF is accepted and returned as its UTF-8 encoding.
    if (code < 0 || code > 0x10FFFF)
        throw EConvertError("Character code " + std::to_string(code) + " is out of range");
    return encodeUtf8(std::uint32_t(code));
}

Variant ordValue(const Variant& v, const ValueRules& r)
{
    // A string gives the code point of its first character, and an empty string is an error. A
    // Boolean gives 0 or 1. Anything else gives its integer conversion.
    if (v.is<std::string>()) {
        const auto codes = decodeUtf8(v.get<std::string>());
        if (codes.empty())
            throw ExpressionError("Ord needs a character");
        return std::int64_t(codes.front());
    }
    if (v.is<bool>())
        return std::int64_t(v.get<bool>() ? 1 : 0);
    return toInteger(v, r);
}

std::string intToHex(std::int64_t value, std::int64_t digits)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    auto u = static_cast<std::uint64_t>(value);
    // Negative values within 32 bits print as eight hex digits, so -1 gives FFFFFFFF. More
    // negative values show all 64 bits.
    if (value < 0 && value >= INT32_MIN)  // an Integer shows its 32-bit two's complement
        u &= 0xFFFFFFFFull;
    // The do-while emits at least one digit, so 0 gives "0".
    do {
        out.insert(out.begin(), hex[u & 15]);
        u >>= 4;
    } while (u);
    // digits only pads with zeros and never cuts, so IntToHex(255, 1) is "FF".
    while (std::int64_t(out.size()) < digits)
        out.insert(out.begin(), '0');
    return out;
}

const std::map<std::string, Entry, LessIgnoreCase>& table()
{
    // Keys compare without case, so "inttostr" finds IntToStr. Each entry is {minArgs, maxArgs,
    // value function[, node function]}, built once on first use.
    static const std::map<std::string, Entry, LessIgnoreCase> entries = {
        // conversions
        {"IntToStr", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(std::to_string(integer(a, 0, r))); }}},
        {"FloatToStr", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(floatToStr(num(a, 0, r), settingsOf(r))); }}},
        {"StrToInt", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(std::int64_t(strToInt(str(a, 0, r)))); }}},
        {"StrToIntDef", {2, 2, [](const Args& a, const ValueRules& r) {
             std::int32_t v = 0;
             // tryStrToInt parses into 32 bits. The default, argument 2, is converted only when
             // the text does not parse.
             return tryStrToInt(str(a, 0, r), v) ? Variant(std::int64_t(v)) : Variant(integer(a, 1, r));
         }}},
        {"StrToFloat", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(strToFloat(str(a, 0, r), settingsOf(r))); }}},
        {"StrToFloatDef", {2, 2, [](const Args& a, const ValueRules& r) {
             double v = 0;
             return tryStrToFloat(str(a, 0, r), v, settingsOf(r)) ? Variant(v) : Variant(num(a, 1, r));
         }}},
        {"DateToStr", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(dateToStr(date(a, 0, r), settingsOf(r))); }}},
        {"TimeToStr", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(timeToStr(date(a, 0, r), settingsOf(r))); }}},
        {"DateTimeToStr", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(dateTimeToStr(date(a, 0, r), settingsOf(r))); }}},
        {"StrToDate", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(strToDate(str(a, 0, r), settingsOf(r), yearOf(r))); }}},
        {"StrToTime", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(strToTime(str(a, 0, r), settingsOf(r))); }}},
        {"StrToDateTime", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(strToDateTime(str(a, 0, r), settingsOf(r), yearOf(r))); }}},
        {"FormatFloat", {2, 2, [](const Args& a, const ValueRules& r) { return Variant(formatFloat(str(a, 0, r), num(a, 1, r), settingsOf(r))); }}},
        {"FormatDateTime", {2, 2, [](const Args& a, const ValueRules& r) { return Variant(formatDateTime(str(a, 0, r), date(a, 1, r), settingsOf(r))); }}},
        {"Format", {1, 64, [](const Args& a, const ValueRules& r) {
             // Arguments after the format string pass as a span of values. Through the node
             // overload of callBuiltin, formatWithArgumentSet runs instead.
             return Variant(formatString(str(a, 0, r), std::span<const Variant>(a).subspan(1), settingsOf(r)));
         }, formatWithArgumentSet}},
        {"FormatMaskText", {2, 2, [](const Args& a, const ValueRules& r) { return Variant(formatMaskText(str(a, 0, r), str(a, 1, r), settingsOf(r))); }}},
        {"VarToStr", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(str(a, 0, r)); }}},
        {"IsNull", {1, 1, [](const Args& a, const ValueRules&) { return Variant(a[0].isNull()); }}},
        {"VarIsNull", {1, 1, [](const Args& a, const ValueRules&) { return Variant(a[0].isNull()); }}},
        {"IntToHex", {2, 2, [](const Args& a, const ValueRules& r) { return Variant(intToHex(integer(a, 0, r), integer(a, 1, r))); }}},
        {"ValidInt", {1, 1, [](const Args& a, const ValueRules& r) {
             std::int32_t v = 0;
             return Variant(tryStrToInt(str(a, 0, r), v));
         }}},
        {"ValidFloat", {1, 1, [](const Args& a, const ValueRules& r) {
             double v = 0;
             return Variant(tryStrToFloat(str(a, 0, r), v, settingsOf(r)));
         }}},
        {"ValidDate", {1, 1, [](const Args& a, const ValueRules& r) {
             DateTime v;
             return Variant(tryStrToDate(str(a, 0, r), v, settingsOf(r), yearOf(r)));
         }}},
        // strings
        {"Copy", {2, 3, [](const Args& a, const ValueRules& r) {
             // Without a count, INT64_MAX copies to the end of the text.
             return Variant(copyText(str(a, 0, r), integer(a, 1, r), a.size() > 2 ? integer(a, 2, r) : INT64_MAX));
         }}},
        {"Pos", {2, 2, [](const Args& a, const ValueRules& r) { return Variant(posText(str(a, 0, r), str(a, 1, r))); }}},
        {"Length", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(std::int64_t(decodeUtf8(str(a, 0, r)).size())); }}},
        {"Trim", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(trimText(str(a, 0, r), true, true)); }}},
        {"TrimLeft", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(trimText(str(a, 0, r), true, false)); }}},
        {"TrimRight", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(trimText(str(a, 0, r), false, true)); }}},
        {"UpperCase", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(upperText(str(a, 0, r))); }}},
        {"LowerCase", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(lowerText(str(a, 0, r))); }}},
        {"AnsiUpperCase", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(upperText(str(a, 0, r))); }}},
        {"AnsiLowerCase", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(lowerText(str(a, 0, r))); }}},
        {"NameCase", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(nameCase(str(a, 0, r))); }}},
        {"StringReplace", {3, 4, [](const Args& a, const ValueRules& r) {
             return Variant(replaceText(str(a, 0, r), str(a, 1, r), str(a, 2, r), a.size() > 3 ? integer(a, 3, r) : 0, r));
         }}},
        {"QuotedStr", {1, 1, [](const Args& a, const ValueRules& r) {
             std::string out = "'";
             for (char c : str(a, 0, r))
                 out += c == '\'' ? std::string("''") : std::string(1, c);
             return Variant(out + "'");
         }}},
        {"StringOfChar", {2, 2, [](const Args& a, const ValueRules& r) {
             const auto codes = decodeUtf8(str(a, 0, r));
             // Only the first character of the text is repeated, and an empty text gives an empty
             // result. A negative count is read as 0, and the room is checked before the text is
             // built.
             std::string one = codes.empty() ? std::string() : encodeUtf8(codes.front());
             const std::int64_t count = std::max<std::int64_t>(0, integer(a, 1, r));
             requireTextRoom(r, std::size_t(count) * one.size());
             std::string out;
             for (std::int64_t i = 0; i < count; ++i)
                 out += one;
             return Variant(out);
         }}},
        {"CompareText", {2, 2, [](const Args& a, const ValueRules& r) {
             // Compares the lowered texts byte by byte and reduces the result to -1, 0 or 1.
             const int c = lowerText(str(a, 0, r)).compare(lowerText(str(a, 1, r)));
             return Variant(std::int64_t(c < 0 ? -1 : c > 0 ? 1 : 0));
         }}},
        {"SameText", {2, 2, [](const Args& a, const ValueRules& r) { return Variant(lowerText(str(a, 0, r)) == lowerText(str(a, 1, r))); }}},
        {"Chr", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(chrText(integer(a, 0, r))); }}},
        {"Ord", {1, 1, [](const Args& a, const ValueRules& r) { return ordValue(a[0], r); }}},
        // numbers
        {"Round", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(roundToInteger(num(a, 0, r))); }}},
        {"Trunc", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(truncToInteger(num(a, 0, r))); }}},
        {"Int", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(std::trunc(num(a, 0, r))); }}},
        {"Frac", {1, 1, [](const Args& a, const ValueRules& r) {
             const double d = num(a, 0, r);
             return Variant(d - std::trunc(d));
         }}},
        {"Abs", {1, 1, [](const Args& a, const ValueRules& r) { return absValue(a[0], r); }}},
        {"Sqrt", {1, 1, [](const Args& a, const ValueRules& r) {
             const double d = num(a, 0, r);
             if (d < 0)
                 throw ExpressionError("Invalid floating point operation");
             return Variant(std::sqrt(d));
         }}},
        {"Sqr", {1, 1, [](const Args& a, const ValueRules& r) { return applyBinary(BinaryOp::Multiply, a[0], a[0], r); }}},
        {"Power", {2, 2, [](const Args& a, const ValueRules& r) { return Variant(std::pow(num(a, 0, r), num(a, 1, r))); }}},
        {"Exp", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(std::exp(num(a, 0, r))); }}},
        {"Ln", {1, 1, [](const Args& a, const ValueRules& r) {
             const double d = num(a, 0, r);
             if (d <= 0)
                 throw ExpressionError("Invalid floating point operation");
             return Variant(std::log(d));
         }}},
        {"Odd", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(integer(a, 0, r) % 2 != 0); }}},
        {"Min", {2, 2, [](const Args& a, const ValueRules& r) { return compareValues(a[0], a[1], r) <= 0 ? a[0] : a[1]; }}},
        {"Max", {2, 2, [](const Args& a, const ValueRules& r) { return compareValues(a[0], a[1], r) >= 0 ? a[0] : a[1]; }}},
        {"IIF", {3, 3, [](const Args& a, const ValueRules& r) { return toBoolean(a[0], r) ? a[1] : a[2]; }, lazyIif}},
        // dates
        {"Date", {0, 0, [](const Args&, const ValueRules& r) { return Variant(dateOf(r.now)); }}},
        {"Time", {0, 0, [](const Args&, const ValueRules& r) { return Variant(timeOf(r.now)); }}},
        {"Now", {0, 0, [](const Args&, const ValueRules& r) { return Variant(r.now); }}},
        {"DayOf", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(std::int64_t(decodeDate(date(a, 0, r)).day)); }}},
        {"MonthOf", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(std::int64_t(decodeDate(date(a, 0, r)).month)); }}},
        {"YearOf", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(std::int64_t(decodeDate(date(a, 0, r)).year)); }}},
        {"DayOfWeek", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(std::int64_t(dayOfWeek(date(a, 0, r)))); }}},
        {"IncMonth", {1, 2, [](const Args& a, const ValueRules& r) {
             // Without a second argument, the date moves by one month.
             return Variant(incMonth(date(a, 0, r), a.size() > 1 ? int(integer(a, 1, r)) : 1));
         }}},
        {"EncodeDate", {3, 3, [](const Args& a, const ValueRules& r) {
             return Variant(encodeDate(int(integer(a, 0, r)), int(integer(a, 1, r)), int(integer(a, 2, r))));
         }}},
        {"EncodeTime", {4, 4, [](const Args& a, const ValueRules& r) {
             return Variant(encodeTime(int(integer(a, 0, r)), int(integer(a, 1, r)), int(integer(a, 2, r)), int(integer(a, 3, r))));
         }}},
        // type casts
        {"Integer", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(integer(a, 0, r)); }}},
        {"Int64", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(integer(a, 0, r)); }}},
        {"String", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(str(a, 0, r)); }}},
        {"Double", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(num(a, 0, r)); }}},
        {"Extended", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(num(a, 0, r)); }}},
        {"Boolean", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(toBoolean(a[0], r)); }}},
        {"TDateTime", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(date(a, 0, r)); }}},
        {"Currency", {1, 1, [](const Args& a, const ValueRules& r) { return Variant(toCurrency(a[0], r)); }}},
        // on argument nodes
        {"Inc", {1, 2, {}, incrementVariable}},
        {"Dec", {1, 2, {}, decrementVariable}},
        {"Delete", {3, 3, {}, deleteCharacters}},
        {"Insert", {3, 3, {}, insertCharacters}},
        {"SetLength", {2, 2, {}, setTextLength}},
        {"DecodeDate", {4, 4, {}, decodeDateInto}},
        {"DecodeTime", {5, 5, {}, decodeTimeInto}},
        {"FindObject", {1, 1, {}, findObject}},
        {"Get", {1, 1, {}, getByName}},
        {"Assigned", {1, 1, {}, isAssigned}},
        {"ShowMessage", {0, kAnyCount, {}, showMessage}},
        {"InputBox", {3, 3, {}, inputBox}},
        {"RaiseException", {0, kAnyCount, {}, raiseException}},
    };
    return entries;
}

// TColor values, $00BBGGRR; system colours as the platform's negative codes.
constexpr std::int64_t systemColor(int index)
{
    // Sets the top byte to 0xFF and reads the result as a signed 32-bit value. Index 5 gives
    // 0xFF000005, which is -16777211.
    return std::int64_t(std::int32_t(0xFF000000u | unsigned(index)));
}

const std::map<std::string, Variant, LessIgnoreCase>& constants()
{
    // Null, nil and Unassigned all map to the empty Variant. Colours are stored as $00BBGGRR, so
    // clRed is 0x0000FF. rfReplaceAll and rfIgnoreCase carry the flag bits that StringReplace
    // reads.
    static const std::map<std::string, Variant, LessIgnoreCase> entries = {
        {"True", true},
        {"False", false},
        {"Null", Variant{}},
        {"nil", Variant{}},
        {"Unassigned", Variant{}},
        {"clBlack", std::int64_t(0x000000)},
        {"clMaroon", std::int64_t(0x000080)},
        {"clGreen", std::int64_t(0x008000)},
        {"clOlive", std::int64_t(0x008080)},
        {"clNavy", std::int64_t(0x800000)},
        {"clPurple", std::int64_t(0x800080)},
        {"clTeal", std::int64_t(0x808000)},
        {"clGray", std::int64_t(0x808080)},
        {"clSilver", std::int64_t(0xC0C0C0)},
        {"clRed", std::int64_t(0x0000FF)},
        {"clLime", std::int64_t(0x00FF00)},
        {"clYellow", std::int64_t(0x00FFFF)},
        {"clBlue", std::int64_t(0xFF0000)},
        {"clFuchsia", std::int64_t(0xFF00FF)},
        {"clAqua", std::int64_t(0xFFFF00)},
        {"clWhite", std::int64_t(0xFFFFFF)},
        {"clLtGray", std::int64_t(0xC0C0C0)},
        {"clDkGray", std::int64_t(0x808080)},
        {"clMoneyGreen", std::int64_t(0xC0DCC0)},
        {"clSkyBlue", std::int64_t(0xF0CAA6)},
        {"clCream", std::int64_t(0xF0FBFF)},
        {"clMedGray", std::int64_t(0xA4A0A0)},
        {"clNone", std::int64_t(0x1FFFFFFF)},
        {"clDefault", std::int64_t(0x20000000)},
        {"clTransparent", std::int64_t(0x1FFFFFFF)},
        {"clScrollBar", systemColor(0)},
        {"clBackground", systemColor(1)},
        {"clWindow", systemColor(5)},
        {"clWindowText", systemColor(8)},
        {"clBtnFace", systemColor(15)},
        {"clBtnShadow", systemColor(16)},
        {"clGrayText", systemColor(17)},
        {"clBtnText", systemColor(18)},
        {"clHighlight", systemColor(13)},
        {"clHighlightText", systemColor(14)},
        {"clInfoBk", systemColor(24)},
        // set members carry their bit, so [fsBold, fsItalic] is the style's bit set
        {"fsBold", std::int64_t(1)},
        {"fsItalic", std::int64_t(2)},
        {"fsUnderline", std::int64_t(4)},
        {"fsStrikeOut", std::int64_t(8)},
        {"ftLeft", std::int64_t(1)},
        {"ftRight", std::int64_t(2)},
        {"ftTop", std::int64_t(4)},
        {"ftBottom", std::int64_t(8)},
        {"rfReplaceAll", std::int64_t(1)},
        {"rfIgnoreCase", std::int64_t(2)},
        {"haLeft", std::int64_t(0)},
        {"haRight", std::int64_t(1)},
        {"haCenter", std::int64_t(2)},
        {"haBlock", std::int64_t(3)},
        {"vaTop", std::int64_t(0)},
        {"vaBottom", std::int64_t(1)},
        {"vaCenter", std::int64_t(2)},
        {"crLf", std::string("\r\n")},
        {"MaxInt", std::int64_t(2147483647)},
        {"Pi", 3.141592653589793},
    };
    return entries;
}

}  // namespace

namespace {

// A text longer than the budget's room goes no further, whichever function made it: the
// functions that can make one far longer than their arguments check before they do.
Variant checkedText(Variant result, const ValueRules& rules)
{
    // Results that are not text pass through unchanged.
    if (result.is<std::string>())
        requireTextRoom(rules, result.get<std::string>().size());
    return result;
}

void requireCount(const Entry& entry, std::size_t count, std::string_view name)
{
    // Throws before the function runs, which lets the value functions index their required
    // arguments directly.
    if (count < entry.minArgs || count > entry.maxArgs)
        throw ExpressionError("Wrong number of arguments for " + std::string(name));
}

}  // namespace

std::optional<Variant> callBuiltin(std::string_view name, const std::vector<ExprPtr>& args, CallSite& site)
{
    const auto& entries = table();
    const auto it = entries.find(name);
    // nullopt means the name is no built-in. A known name either returns a value or throws.
    if (it == entries.end())
        return std::nullopt;
    const Entry& entry = it->second;
    // Node entries evaluate their argument expressions through site themselves. Their results do
    // not pass through checkedText here.
    if (entry.onNodes) {
        // Counted before anything is evaluated; named as the expression writes it.
        requireCount(entry, args.size(), name);
        return entry.onNodes(args, site);
    }
    std::vector<Variant> values;
    values.reserve(args.size());
    // Every argument is evaluated, left to right, before the count is checked.
    for (const auto& a : args)
        values.push_back(site.evaluate(*a));
    // The error names the function with the table's spelling rather than the call's.
    requireCount(entry, values.size(), it->first);
    return checkedText(entry.onValues(values, site.rules()), site.rules());
}

std::optional<Variant> callBuiltin(std::string_view name, const std::vector<Variant>& args,
                                   const ValueRules& rules)
{
    const auto& entries = table();
    const auto it = entries.find(name);
    // Also returns nullopt for node-only entries, which need argument expressions this overload
    // does not have.
    if (it == entries.end() || !it->second.onValues)
        return std::nullopt;
    requireCount(it->second, args.size(), it->first);
    return checkedText(it->second.onValues(args, rules), rules);
}

// Counts node-only entries too, so a true result does not mean the value overload can run the
// name.
bool isBuiltin(std::string_view name) { return table().contains(name); }

std::optional<Variant> builtinConstant(std::string_view name)
{
    const auto& entries = constants();
    // The lookup ignores case, so TRUE and true both match. The caller receives its own copy of
    // the value.
    const auto it = entries.find(name);
    if (it == entries.end())
        return std::nullopt;
    return it->second;
}

}  // namespace pt::engine::script
