// Expression evaluation: literals, fields, variables, operators, sets and aggregates.

#include "engine/script/machine.h"

#include "engine/script/script_error.h"
#include "engine/script/text_utils.h"

namespace pt::engine::script {

Variant Machine::eval(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Literal: return e.value;
    case ExprKind::Identifier: return evalIdentifier(e);
    case ExprKind::DataField: return evalDataField(e.dataset, e.field);
    case ExprKind::Variable: return evalVariableRef(e.name);
    case ExprKind::SystemVariable: return evalSystemVariable(e.name);
    case ExprKind::Unary: return applyUnary(e.unaryOp, eval(*e.args[0]), rules_);
    case ExprKind::Binary: return evalBinary(e);
    case ExprKind::Call: return evalCall(e);
    case ExprKind::Aggregate: return evalAggregate(e);
    case ExprKind::Member: return evalMember(e);
    case ExprKind::Index: return evalIndex(e);
    case ExprKind::Set: return evalSetMask(e);
    }
    return Variant{};
}

// A report variable stored as text holds an expression, not a value. The text is parsed through
// owner_ and evaluated while the variable's name sits on s_.variablesInUse, so a variable that
// refers back to itself, directly or through others, is caught by the name search below. Values
// that are not text come back unchanged, and blank text gives an empty Variant. Example: A holds
// 'B + 1' and B holds 'A'; evaluating A pushes A, then B, then meets A again and throws.
Variant Machine::evaluateVariableValue(std::string_view name, const Variant& stored)
{
    if (!stored.is<std::string>())
        return stored;
    const auto& text = stored.get<std::string>();
    if (trimView(text).empty())
        return Variant{};
    // Names compare case-insensitively, so 'total' reached while 'Total' is being evaluated counts
    // as circular.
    for (const auto& inUse : s_.variablesInUse)
        if (equalsIgnoreCase(inUse, name))
            throw ExpressionError("Circular reference in variable '" + std::string(name) + "'");
    // The depth cap also bounds a long chain of distinct variables that never repeats a name.
    if (s_.variablesInUse.size() >= std::size_t(kMaxVariableDepth))
        throw ExpressionError("Variables nest too deeply");
    // Variables that use each other twice over grow without a statement to count.
    budget_.spend();
    // The guard holds the name on the in-use list while the nested expression is evaluated.
    PushGuard guard(s_.variablesInUse, std::string(name));
    return eval(owner_.parsed(text));
}

Variant Machine::evaluateText(std::string_view expressionText) { return eval(owner_.parsed(expressionText)); }

// A field the context does not know (nullopt) is an error. A field that exists but holds null is
// replaced by a typed empty value only when options_.convertNulls is set. The replacement follows
// the field's declared type: the three numeric types give integer 0, Boolean gives false, DateTime
// a default DateTime, and String or Blob an empty string.
Variant Machine::evalDataField(const std::string& dataset, const std::string& field)
{
    auto v = ctx_.dataField(dataset, field);
    if (!v)
        throw ExpressionError("Field \"" + field + "\" of data set \"" + dataset + "\" not found");
    if (v->isNull() && options_.convertNulls) {
        switch (ctx_.dataFieldType(dataset, field)) {
        case FieldType::Integer:
        case FieldType::Float:
        case FieldType::Currency: return std::int64_t(0);
        case FieldType::Boolean: return false;
        case FieldType::DateTime: return DateTime{};
        case FieldType::String:
        case FieldType::Blob: return std::string();
        default: return *v;  // type unknown: operators still treat the null as 0 or ''
        }
    }
    return *v;
}

// Lookup order: the fixed system names, then report variables (evaluated as expressions), then
// script locals and globals, then "dataset.field", then whatever the context answers for an
// unknown name. Example: "Orders.Total", with no variable of that name, reads field "Total" of
// data set "Orders".
Variant Machine::evalVariableRef(const std::string& name)
{
    static const char* const systemNames[] = {"Page",  "Page#",     "TotalPages", "TotalPages#", "Line",
                                              "Line#", "CopyName#", "Date",       "Time"};
    // Matching ignores case, but evalSystemVariable receives the list's own spelling, so 'page' is
    // looked up as "Page".
    for (const char* sys : systemNames)
        if (equalsIgnoreCase(name, sys))
            return evalSystemVariable(sys);
    if (auto stored = ctx_.reportVariable(name))
        return evaluateVariableValue(name, *stored);
    if (Slot* v = findVariable(name))
        return v->value;
    // The name is split at its first dot only: "a.b.c" reads field "b.c" of data set "a".
    if (const auto dot = name.find('.'); dot != std::string::npos)
        return evalDataField(name.substr(0, dot), name.substr(dot + 1));
    if (auto v = ctx_.unknownIdentifier(name))
        return *v;
    throw ExpressionError("Unknown variable '" + name + "'");
}

// A script variable of the same name wins over the context's value. "Date" and "Time" fall back to
// the built-ins of those names called with no arguments. Any other name ends in undeclared, which
// throws.
Variant Machine::evalSystemVariable(const std::string& name)
{
    if (Slot* v = findVariable(name))
        return v->value;
    if (auto v = ctx_.systemVariable(name))
        return *v;
    // This comparison is exact and case-sensitive.
    if (name == "Date" || name == "Time")
        return *callBuiltin(name, std::vector<Variant>{}, rules_);
    undeclared(name);
}

// Set membership and case labels alike: equal to one of the values, or inside one of
// the ranges (Binary isRange).
bool Machine::matchesAny(const Variant& value, const std::vector<ExprPtr>& valuesOrRanges)
{
    // Elements are evaluated one at a time and the loop stops at the first match, so later
    // elements are never evaluated. Ranges include both ends. Example: 5 against [1..3, 5] fails
    // the range because 5 > 3, then equals the value 5.
    for (const auto& element : valuesOrRanges) {
        if (element->kind == ExprKind::Binary && element->isRange) {
            if (compareValues(value, eval(*element->args[0]), rules_) >= 0 &&
                compareValues(value, eval(*element->args[1]), rules_) <= 0)
                return true;
        } else if (compareValues(value, eval(*element), rules_) == 0) {
            return true;
        }
    }
    return false;
}

// A set used as a value: its members' bits, as Font.Style := [fsBold, fsItalic] wants.
Variant Machine::evalSetMask(const Expr& e)
{
    // Each member's integer value is ORed into the mask, so members are expected to be bit values
    // already. Example: members 1 and 4 give 5, and a repeated member adds nothing.
    std::int64_t mask = 0;
    for (const auto& element : e.args) {
        if (element->kind == ExprKind::Binary && element->isRange)
            throw ExpressionError("A range is only allowed in a set tested with 'in'");
        mask |= toInteger(eval(*element), rules_);
    }
    return mask;
}

// After a literal set, 'in' tests membership. After any other right side, 'in' treats both sides
// as bit masks and is true when they share a bit, e.g. 4 in 5 is true and 2 in 5 is false. 'and'
// and 'or' skip the right operand only when the left value is a Boolean; otherwise both sides are
// always evaluated.
Variant Machine::evalBinary(const Expr& e)
{
    if (e.isRange)
        throw ExpressionError("A range is only allowed inside a set");
    const Variant left = eval(*e.args[0]);
    if (e.isIn) {
        const Expr& right = *e.args[1];
        if (right.kind == ExprKind::Set)
            return matchesAny(left, right.args);
        return (toInteger(left, rules_) & toInteger(eval(right), rules_)) != 0;
    }
    if (left.is<bool>()) {
        if (e.binaryOp == BinaryOp::And && !left.get<bool>())
            return false;
        if (e.binaryOp == BinaryOp::Or && left.get<bool>())
            return true;
    }
    const Variant right = eval(*e.args[1]);
    try {
        return applyBinary(e.binaryOp, left, right, rules_);
    } catch (const DivisionByZero&) {
        // With ignoreDivByZero set, a division by zero yields integer 0 instead of an error.
        if (options_.ignoreDivByZero)
            return std::int64_t(0);
        throw;
    }
}

// The context's aggregate value is tried first. Outside an aggregate context, only MIN and MAX
// with exactly two arguments fall back to the built-in functions; the names are compared exactly,
// in upper case.
Variant Machine::evalAggregate(const Expr& e)
{
    if (auto v = ctx_.aggregateValue(e))
        return *v;
    if ((e.name == "MIN" || e.name == "MAX") && e.args.size() == 2) {
        std::vector<Variant> args{eval(*e.args[0]), eval(*e.args[1])};
        return *callBuiltin(e.name, args, rules_);
    }
    throw ExpressionError("Aggregate " + e.name + " is not available here");
}

Variant Machine::evalMember(const Expr& e)
{
    if (auto path = resolvePath(e))
        return getPath(*path);
    throw ExpressionError("Unknown property '" + e.name + "'");
}

// A path the context can answer is read as a property. Otherwise the base is treated as text and
// indexed from 1 by code point, not by byte, so 'héllo'[2] gives 'é'. Index 0, or an index past
// the last character, throws.
Variant Machine::evalIndex(const Expr& e)
{
    if (auto path = resolvePath(e))
        return getPath(*path);
    // Indexing a text value: s[i] is its i-th character.
    const Variant base = eval(*e.object);
    if (e.args.size() != 1)
        throw ExpressionError("Wrong number of indices");
    const auto codes = decodeUtf8(toString(base, rules_));
    const std::int64_t i = toInteger(eval(*e.args[0]), rules_);
    if (i < 1 || i > std::int64_t(codes.size()))
        throw ExpressionError("Index " + std::to_string(i) + " is out of bounds");
    return encodeUtf8(codes[std::size_t(i - 1)]);
}

// Evaluates the arguments left to right, in the order written.
std::vector<Variant> Machine::evalArgs(const std::vector<ExprPtr>& args)
{
    std::vector<Variant> values;
    values.reserve(args.size());
    for (const auto& a : args)
        values.push_back(eval(*a));
    return values;
}

}  // namespace pt::engine::script
