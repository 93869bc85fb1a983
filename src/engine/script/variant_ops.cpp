/*
 * Implements the script's value conversions and operators on Variant. applyBinary and applyUnary
 * first settle null operands under ValueRules.convertNulls, then send arithmetic through
 * numericOperand and arithmetic, bitwise and boolean operators through logical, and comparisons
 * through compareValues. All of them end in the to* conversions, which read number and date text
 * with the FormatSettings of the rules or a shared default. Conversion faults throw EConvertError,
 * overflow and invalid operations ExpressionError, zero divisors DivisionByZero.
 */
#include "engine/script/variant_ops.h"

#include "base/errors.h"
#include "engine/script/format_bridge.h"
#include "engine/script/script_error.h"
#include "engine/script/text_utils.h"
#include "base/strings.h"

#include <cmath>
#include <limits>

namespace pt::engine::script {

namespace {

const FormatSettings& settingsOf(const ValueRules& rules)
{
    // Rules without settings share one default-constructed FormatSettings, built on first use.
    static const FormatSettings defaults;
    return rules.settings ? *rules.settings : defaults;
}

const char* typeName(const Variant& v)
{
    switch (v.type()) {
    case Variant::Type::Null: return "Null";
    case Variant::Type::Boolean: return "Boolean";
    case Variant::Type::Integer: return "Int64";
    case Variant::Type::Float: return "Double";
    case Variant::Type::Currency: return "Currency";
    case Variant::Type::String: return "String";
    case Variant::Type::DateTime: return "Date";
    case Variant::Type::Blob: return "Array Byte";
    }
    return "Unknown";
}

// The message names both types as typeName spells them, e.g. "Could not convert variant of type
// (Array Byte) into type (Double)".
[[noreturn]] void castError(const Variant& v, const char* target)
{
    throw EConvertError(std::string("Could not convert variant of type (") + typeName(v) + ") into type (" +
                        target + ")");
}

double currencyToDouble(Currency c) { return double(c.scaled) / double(kCurrencyScale); }

// Rounds to the nearest scaled unit; a scaled magnitude at or above about 9.2e18, or NaN, cannot
// fit an int64 and throws instead of converting.
Currency doubleToCurrency(double d)
{
    const double scaled = std::round(d * double(kCurrencyScale));
    if (!(std::fabs(scaled) < 9.2e18))
        throw ExpressionError("Arithmetic overflow");
    return Currency{std::int64_t(scaled)};
}

// Numeric rank for the arithmetic result type.
enum class NumKind { Integer, Currency, Float, Date };

// Only called on operands numericOperand has already reduced, so every type left other than float,
// currency and date is an integer.
NumKind numKindOf(const Variant& v)
{
    switch (v.type()) {
    case Variant::Type::Float: return NumKind::Float;
    case Variant::Type::Currency: return NumKind::Currency;
    case Variant::Type::DateTime: return NumKind::Date;
    default: return NumKind::Integer;
    }
}

// A string operand of arithmetic becomes the number it reads as.
Variant numericOperand(const Variant& v, const ValueRules& rules)
{
    // Integer text is tried first so that "12" stays an Int64 and keeps exact integer arithmetic;
    // "12.5", or "12,5" under a comma separator, becomes a double.
    if (v.is<std::string>()) {
        const auto& text = v.get<std::string>();
        std::int64_t i = 0;
        if (tryParseInteger(text, i))
            return i;
        double d = 0;
        if (tryParseNumber(text, rules, d))
            return d;
        castError(v, "Double");
    }
    // True counts as -1 and False as 0.
    if (v.is<bool>())
        return std::int64_t(v.get<bool>() ? -1 : 0);
    if (v.isNull())
        return std::int64_t(0);
    if (v.is<Blob>())
        castError(v, "Double");
    return v;
}

// Returns false both on overflow and for any other operator, so callers fall back to double
// arithmetic.
bool checkedIntOp(BinaryOp op, std::int64_t a, std::int64_t b, std::int64_t& out)
{
    switch (op) {
    case BinaryOp::Add: return !__builtin_add_overflow(a, b, &out);
    case BinaryOp::Subtract: return !__builtin_sub_overflow(a, b, &out);
    case BinaryOp::Multiply: return !__builtin_mul_overflow(a, b, &out);
    default: return false;
    }
}

Variant arithmetic(BinaryOp op, const Variant& l, const Variant& r, const ValueRules& rules)
{
    const Variant a = numericOperand(l, rules);
    const Variant b = numericOperand(r, rules);
    const NumKind ka = numKindOf(a), kb = numKindOf(b);

    // Division always goes through doubles, even for two integers: 7 / 2 gives 3.5.
    if (op == BinaryOp::Divide) {
        const double divisor = toDouble(b, rules);
        if (divisor == 0)
            throw DivisionByZero("Floating point division by zero");
        return toDouble(a, rules) / divisor;
    }
    if (op == BinaryOp::IntDiv || op == BinaryOp::Mod) {
        const std::int64_t x = toInteger(a, rules), y = toInteger(b, rules);
        if (y == 0)
            throw DivisionByZero("Division by zero");
        // INT64_MIN div -1 does not fit an int64 and is undefined in C++, so div gives the
        // positive value as a double and mod gives 0.
        if (x == std::numeric_limits<std::int64_t>::min() && y == -1)
            return op == BinaryOp::IntDiv ? Variant(-double(x)) : Variant(std::int64_t(0));
        // C++ division truncates toward zero, so -7 div 2 is -3 and -7 mod 2 is -1.
        return op == BinaryOp::IntDiv ? x / y : x % y;
    }

    // Two integers use checked integer arithmetic; on overflow, e.g. 9223372036854775807 + 1,
    // control falls through and the result becomes a double.
    if (ka == NumKind::Integer && kb == NumKind::Integer) {
        std::int64_t out = 0;
        if (checkedIntOp(op, a.get<std::int64_t>(), b.get<std::int64_t>(), out))
            return out;
    }
    const double x = toDouble(a, rules), y = toDouble(b, rules);
    double result = 0;
    switch (op) {
    case BinaryOp::Add: result = x + y; break;
    case BinaryOp::Subtract: result = x - y; break;
    case BinaryOp::Multiply: result = x * y; break;
    default: throw ExpressionError("Invalid operation on numbers");
    }
    // A date moved by a number stays a date; the distance of two dates is a number.
    if ((ka == NumKind::Date) != (kb == NumKind::Date) && op != BinaryOp::Multiply)
        return DateTime{result};
    // Two dates, a date multiplied by anything, or any float operand give a plain double: 2 * 1.5
    // is 3.0.
    if (ka == NumKind::Float || kb == NumKind::Float || ka == NumKind::Date || kb == NumKind::Date)
        return result;
    // With a currency and no float or date, multiplication rounds the double product to currency;
    // add and subtract work on scaled integers, so Currency 1.5 + 2 is an exact Currency 3.5, and
    // fall back to the double result if the scaled sum overflows.
    if (ka == NumKind::Currency || kb == NumKind::Currency) {
        if (op == BinaryOp::Multiply)
            return doubleToCurrency(x * y);
        const Currency ca = toCurrency(a, rules), cb = toCurrency(b, rules);
        std::int64_t out = 0;
        if (checkedIntOp(op, ca.scaled, cb.scaled, out))
            return Currency{out};
        return result;
    }
    return result;  // integer overflow
}

Variant logical(BinaryOp op, const Variant& l, const Variant& r, const ValueRules& rules)
{
    // Two booleans stay boolean, with Xor as inequality.
    if (l.is<bool>() && r.is<bool>()) {
        const bool a = l.get<bool>(), b = r.get<bool>();
        switch (op) {
        case BinaryOp::And: return a && b;
        case BinaryOp::Or: return a || b;
        default: return a != b;
        }
    }
    // Otherwise both sides are rounded to integers and combined bitwise: True and 6 is -1 & 6,
    // which is 6.
    const std::int64_t a = toInteger(l, rules), b = toInteger(r, rules);
    switch (op) {
    case BinaryOp::And: return a & b;
    case BinaryOp::Or: return a | b;
    case BinaryOp::Xor: return a ^ b;
    // Shifts act on the unsigned bit pattern, so negative values shift without undefined behaviour
    // and shr is logical: -8 shr 1 is 9223372036854775804. Counts outside 0..63 give 0.
    case BinaryOp::Shl: return b >= 64 || b < 0 ? std::int64_t(0) : std::int64_t(std::uint64_t(a) << b);
    default: return b >= 64 || b < 0 ? std::int64_t(0) : std::int64_t(std::uint64_t(a) >> b);
    }
}

}  // namespace

int compareText(const std::string& a, const std::string& b)
{
    // Only identical texts compare equal; every other pair gets -1 or 1.
    if (a == b)
        return 0;
    // Letters first without regard to case, as the platform's locale order has it;
    // of two texts that differ only in case, lower case comes first.
    const int folded = lowerText(a).compare(lowerText(b));
    if (folded != 0)
        return folded < 0 ? -1 : 1;
    // Here the texts differ only in case; for ASCII letters the lower-case byte is the larger, so
    // the larger raw string sorts first: compareText("a", "A") is -1.
    return a.compare(b) > 0 ? -1 : 1;
}

bool tryParseInteger(const std::string& text, std::int64_t& out) { return tryStrToInt64(text, out); }

bool tryParseNumber(const std::string& text, const ValueRules& rules, double& out)
{
    return tryStrToFloat(text, out, settingsOf(rules));
}

bool isNumeric(const Variant& value)
{
    return value.is<std::int64_t>() || value.is<double>() || value.is<Currency>();
}

// Booleans, dates and blobs never count as empty, not even False or day 0.
bool isZeroOrEmpty(const Variant& value)
{
    switch (value.type()) {
    case Variant::Type::Null: return true;
    case Variant::Type::Integer: return value.get<std::int64_t>() == 0;
    case Variant::Type::Float: return value.get<double>() == 0;
    case Variant::Type::Currency: return value.get<Currency>().scaled == 0;
    case Variant::Type::String: return value.get<std::string>().empty();
    default: return false;
    }
}

std::string toString(const Variant& value, const ValueRules& rules)
{
    const auto& settings = settingsOf(rules);
    switch (value.type()) {
    case Variant::Type::Null: return {};
    case Variant::Type::Boolean: return value.get<bool>() ? "True" : "False";
    case Variant::Type::Integer: return std::to_string(value.get<std::int64_t>());
    case Variant::Type::Float: return floatToStr(value.get<double>(), settings);
    case Variant::Type::Currency: return currToStr(value.get<Currency>(), settings);
    case Variant::Type::String: return value.get<std::string>();
    case Variant::Type::DateTime: {
        // As the platform's variants show dates: a bare time of day without the 1899 date.
        // A value marked as a time of day is one even at midnight.
        const DateTime d = value.get<DateTime>();
        // E.g. 0.5 shows as a time, while 45000.5, or exactly 0 without the time mark, goes to
        // dateTimeToStr.
        if (d.timeOfDay || (std::trunc(d.days) == 0 && d.days != 0))
            return timeToStr(d, settings);
        return dateTimeToStr(d, settings);
    }
    // A blob's bytes are returned unchanged as the text.
    case Variant::Type::Blob: return value.get<Blob>().bytes;
    }
    return {};
}

double toDouble(const Variant& value, const ValueRules& rules)
{
    switch (value.type()) {
    case Variant::Type::Null: return 0;
    case Variant::Type::Boolean: return value.get<bool>() ? -1 : 0;
    case Variant::Type::Integer: return double(value.get<std::int64_t>());
    case Variant::Type::Float: return value.get<double>();
    case Variant::Type::Currency: return currencyToDouble(value.get<Currency>());
    case Variant::Type::DateTime: return value.get<DateTime>().days;
    case Variant::Type::String: {
        const auto& text = value.get<std::string>();
        // Blank or all-space text converts to 0.
        if (trimView(text).empty())
            return 0;
        double d = 0;
        // Float syntax is tried first; the integer parse is the fallback, so hex text such as
        // "$FF" still converts if the float parser refuses it.
        if (tryParseNumber(text, rules, d))
            return d;
        std::int64_t i = 0;
        if (tryParseInteger(text, i))
            return double(i);
        castError(value, "Double");
    }
    case Variant::Type::Blob: castError(value, "Double");
    }
    return 0;
}

std::int64_t toInteger(const Variant& value, const ValueRules& rules)
{
    switch (value.type()) {
    case Variant::Type::Integer: return value.get<std::int64_t>();
    case Variant::Type::String: {
        const auto& text = value.get<std::string>();
        std::int64_t i = 0;
        if (tryParseInteger(text, i))
            return i;
        break;
    }
    default: break;
    }
    const double d = toDouble(value, rules);
    // Variants round to the nearest integer, halves to even.
    const double r = std::nearbyint(d);
    // A magnitude at or above about 9.2e18, or NaN, cannot fit an int64 and throws; otherwise 2.5
    // becomes 2 and 3.5 becomes 4.
    if (!(std::fabs(r) < 9.2e18))
        throw ExpressionError("Arithmetic overflow");
    return std::int64_t(r);
}

bool toBoolean(const Variant& value, const ValueRules& rules)
{
    switch (value.type()) {
    case Variant::Type::Null: return false;
    case Variant::Type::Boolean: return value.get<bool>();
    case Variant::Type::String: {
        // Text is trimmed and matched without case: " FALSE " and "0.0" are false, "2" is true,
        // and "yes" raises EConvertError.
        const auto text = trimView(value.get<std::string>());
        if (equalsIgnoreCase(text, "true"))
            return true;
        if (equalsIgnoreCase(text, "false") || text.empty())
            return false;
        double d = 0;
        if (tryParseNumber(std::string(text), rules, d))
            return d != 0;
        castError(value, "Boolean");
    }
    default: return toDouble(value, rules) != 0;
    }
}

DateTime toDateTime(const Variant& value, const ValueRules& rules)
{
    if (value.is<DateTime>())
        return value.get<DateTime>();
    if (value.is<std::string>()) {
        DateTime out;
        // Date text is tried first, then a plain number taken as a day count.
        if (tryStrToDateTime(value.get<std::string>(), out, settingsOf(rules), decodeDate(rules.now).year))
            return out;
        double d = 0;
        if (tryParseNumber(value.get<std::string>(), rules, d))
            return DateTime{d};
        castError(value, "Date");
    }
    return DateTime{toDouble(value, rules)};
}

Currency toCurrency(const Variant& value, const ValueRules& rules)
{
    if (value.is<Currency>())
        return value.get<Currency>();
    // Integers scale exactly, with overflow as ExpressionError, rather than through a double that
    // could lose digits.
    if (value.is<std::int64_t>()) {
        std::int64_t out = 0;
        if (__builtin_mul_overflow(value.get<std::int64_t>(), kCurrencyScale, &out))
            throw ExpressionError("Arithmetic overflow");
        return Currency{out};
    }
    return doubleToCurrency(toDouble(value, rules));
}

int compareValues(const Variant& left, const Variant& right, const ValueRules& rules)
{
    // Null sorts before every other value and equals only null.
    if (left.isNull() || right.isNull()) {
        if (left.isNull() && right.isNull())
            return 0;
        return left.isNull() ? -1 : 1;
    }
    if (left.is<std::string>() && right.is<std::string>())
        return compareText(left.get<std::string>(), right.get<std::string>());
    // False (0) sorts before True (1).
    if (left.is<bool>() && right.is<bool>())
        return int(left.get<bool>()) - int(right.get<bool>());
    if (left.is<std::int64_t>() && right.is<std::int64_t>()) {
        const auto a = left.get<std::int64_t>(), b = right.get<std::int64_t>();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (left.is<Currency>() && right.is<Currency>()) {
        const auto a = left.get<Currency>().scaled, b = right.get<Currency>().scaled;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // A string against a boolean compares its text with "True"/"False".
    if ((left.is<bool>() && right.is<std::string>()) || (left.is<std::string>() && right.is<bool>())) {
        const bool a = toBoolean(left, rules), b = toBoolean(right, rules);
        return int(a) - int(b);
    }
    // All other pairs compare as numbers after numericOperand: "10" against 9 gives 1, a date
    // against an integer compares day counts, and text that is no number raises EConvertError.
    const double a = toDouble(numericOperand(left, rules), rules);
    const double b = toDouble(numericOperand(right, rules), rules);
    return a < b ? -1 : (a > b ? 1 : 0);
}

void requireTextRoom(const ValueRules& rules, std::size_t bytes)
{
    // With no memory budget nothing is checked.
    if (rules.memory)
        rules.memory->requireRoom(bytes);
}

Variant applyBinary(BinaryOp op, const Variant& left, const Variant& right, const ValueRules& rules)
{
    // Relies on the enum order: Equal and every operator after it are comparisons.
    const bool isComparison = op >= BinaryOp::Equal;
    if (left.isNull() || right.isNull()) {
        if (isComparison) {
            // Without ConvertNulls, or when both sides are null, a comparison with null is decided
            // here: = is true only for two nulls, <> is its negation, and every ordering test is
            // false.
            if (!rules.convertNulls || (left.isNull() && right.isNull())) {
                const bool bothNull = left.isNull() && right.isNull();
                switch (op) {
                case BinaryOp::Equal: return bothNull;
                case BinaryOp::NotEqual: return !bothNull;
                default: return false;
                }
            }
        } else if (!rules.convertNulls) {
            // Without ConvertNulls, arithmetic and bitwise operators on a null yield null.
            return Variant{};
        }
        // ConvertNulls: the null takes the other side's empty value.
        const Variant& other = left.isNull() ? right : left;
        // With ConvertNulls, null + 'x' becomes '' + 'x' and null + 5 becomes 0 + 5, while two
        // nulls become 0 and 0; the recursion ends at once because neither side is null any more.
        const Variant empty = other.is<std::string>() ? Variant(std::string()) : Variant(std::int64_t(0));
        return applyBinary(op, left.isNull() ? empty : left, right.isNull() ? empty : right, rules);
    }

    switch (op) {
    case BinaryOp::Add:
        if (left.is<std::string>() && right.is<std::string>()) {
            // Room for the joined text is claimed before the concatenation allocates it. A string
            // with a number goes to arithmetic instead, so '1' + 2 is 3.
            requireTextRoom(rules, left.get<std::string>().size() + right.get<std::string>().size());
            return left.get<std::string>() + right.get<std::string>();
        }
        return arithmetic(op, left, right, rules);
    case BinaryOp::Subtract:
    case BinaryOp::Multiply:
    case BinaryOp::Divide:
    case BinaryOp::IntDiv:
    case BinaryOp::Mod: return arithmetic(op, left, right, rules);
    case BinaryOp::And:
    case BinaryOp::Or:
    case BinaryOp::Xor:
    case BinaryOp::Shl:
    case BinaryOp::Shr: return logical(op, left, right, rules);
    case BinaryOp::Equal: return compareValues(left, right, rules) == 0;
    case BinaryOp::NotEqual: return compareValues(left, right, rules) != 0;
    case BinaryOp::Less: return compareValues(left, right, rules) < 0;
    case BinaryOp::Greater: return compareValues(left, right, rules) > 0;
    case BinaryOp::LessEqual: return compareValues(left, right, rules) <= 0;
    case BinaryOp::GreaterEqual: return compareValues(left, right, rules) >= 0;
    }
    return Variant{};
}

Variant applyUnary(UnaryOp op, const Variant& operand, const ValueRules& rules)
{
    // A null operand gives 0 under ConvertNulls, but not null stays null.
    if (operand.isNull())
        return rules.convertNulls && op != UnaryOp::Not ? Variant(std::int64_t(0)) : Variant{};
    switch (op) {
    case UnaryOp::Not:
        if (operand.is<bool>())
            return !operand.get<bool>();
        // A non-boolean not is the bitwise complement of the rounded integer: not 5 is -6.
        return ~toInteger(operand, rules);
    // Unary plus still converts text to a number: +'12' is Int64 12.
    case UnaryOp::Plus: return numericOperand(operand, rules);
    case UnaryOp::Negate: {
        const Variant v = numericOperand(operand, rules);
        switch (v.type()) {
        case Variant::Type::Integer:
            // Negating INT64_MIN would overflow, so it becomes a positive double.
            if (v.get<std::int64_t>() == std::numeric_limits<std::int64_t>::min())
                return -double(v.get<std::int64_t>());
            return -v.get<std::int64_t>();
        case Variant::Type::Currency: return Currency{-v.get<Currency>().scaled};
        case Variant::Type::DateTime: return DateTime{-v.get<DateTime>().days};
        // Only floats reach this branch; a boolean arrives here as the integer -1 or 0.
        default: return -toDouble(v, rules);
        }
    }
    }
    return Variant{};
}

}  // namespace pt::engine::script
