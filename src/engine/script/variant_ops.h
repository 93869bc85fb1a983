#pragma once
// Conversions and operators of engine::Variant, following the platform's variant
// rules: strings convert to numbers with the run's decimal separator, "+" joins two
// strings and adds anything else, "/" always divides as floats, div and mod as
// integers. Null follows the ConvertNulls option: converted to 0 or '' when on,
// otherwise the operation yields null (comparisons: null equals only null).

#include "base/memory_budget.h"
#include "engine/core/variant.h"
#include "engine/format/format_settings.h"

#include <cstdint>
#include <string>

namespace pt::engine::script {

struct ValueRules {
    const FormatSettings* settings = nullptr;  // null: "." decimals, default date format
    bool convertNulls = true;
    // The run's instant in local time: what Date, Time and Now give, and the year a
    // date text without one (or with two digits) is placed by.
    DateTime now;
    // The run's memory budget (null: not counted): a text the script makes must fit the
    // room it leaves.
    MemoryBudget* memory = nullptr;
};

// Throws MemoryBudgetExceeded when a text of `bytes` would not fit the room rules.memory
// leaves; taken before the text is made.
void requireTextRoom(const ValueRules& rules, std::size_t bytes);

enum class BinaryOp {
    Add,
    Subtract,
    Multiply,
    Divide,
    IntDiv,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
};
enum class UnaryOp { Negate, Not, Plus };

// Conversions; each raises EConvertError when the value does not convert, with the
// platform's wording ("'abc' is not a valid floating point value").
std::string toString(const Variant& value, const ValueRules& rules);
double toDouble(const Variant& value, const ValueRules& rules);
std::int64_t toInteger(const Variant& value, const ValueRules& rules);  // rounds floats
bool toBoolean(const Variant& value, const ValueRules& rules);
DateTime toDateTime(const Variant& value, const ValueRules& rules);
Currency toCurrency(const Variant& value, const ValueRules& rules);

// Text that reads as a number under the rules ("12,5" with a comma separator).
bool tryParseNumber(const std::string& text, const ValueRules& rules, double& out);
bool tryParseInteger(const std::string& text, std::int64_t& out);  // also "$FF"

bool isNumeric(const Variant& value);  // integer, float or currency
// Null, or the "empty" values that HideZeros and ConvertNulls treat as zero.
bool isZeroOrEmpty(const Variant& value);

// Division by zero raises DivisionByZero (see script_error.h); other type faults
// raise ExpressionError.
Variant applyBinary(BinaryOp op, const Variant& left, const Variant& right, const ValueRules& rules);
Variant applyUnary(UnaryOp op, const Variant& operand, const ValueRules& rules);
// Three-way comparison used by the comparison operators and by Min/Max: -1, 0, 1.
// Texts compare as compareText does; a text against a number compares as numbers.
int compareValues(const Variant& left, const Variant& right, const ValueRules& rules);
// Order of two texts: letters without regard to case first ('a' < 'B'), then lower case
// before upper case ('a' < 'A'); equal only when identical.
int compareText(const std::string& a, const std::string& b);

}  // namespace pt::engine::script
