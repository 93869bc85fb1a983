/*
 * Implements the built-ins that get argument nodes, reaching the interpreter only through
 * CallSite: evaluate reads an argument, assign writes a var parameter, and evaluateText runs text
 * built at run time. The procedures among them (Inc, Delete, DecodeDate, ...) compute from
 * evaluated arguments, store the result with assign and return a null Variant.
 */
#include "engine/script/builtins_on_nodes.h"

#include "engine/script/format_bridge.h"
#include "engine/script/script_error.h"
#include "engine/script/text_utils.h"

#include <algorithm>
#include <cstdint>

namespace pt::engine::script {

// Only the chosen branch is evaluated, so errors and side effects in the other one never happen.
Variant lazyIif(const ArgumentNodes& a, CallSite& s)
{
    return toBoolean(s.evaluate(*a[0]), s.rules()) ? s.evaluate(*a[1]) : s.evaluate(*a[2]);
}

// Format('%d-%s', [n, s]) gives the values {'%d-%s', n, s}; a second argument that is no set
// literal passes as one value.
Variant formatWithArgumentSet(const ArgumentNodes& a, CallSite& s)
{
    std::vector<Variant> values{s.evaluate(*a[0])};
    if (a.size() == 2) {
        if (a[1]->kind == ExprKind::Set) {
            for (const auto& member : a[1]->args)
                values.push_back(s.evaluate(*member));
        } else {
            values.push_back(s.evaluate(*a[1]));
        }
    }
    return *callBuiltin("Format", values, s.rules());
}

namespace {

// Inc(x) adds 1 and Inc(x, 5) adds 5: the step is evaluated before x is read, then the result is
// stored back into x.
Variant stepVariable(BinaryOp op, const ArgumentNodes& a, CallSite& s)
{
    const Variant step = a.size() > 1 ? s.evaluate(*a[1]) : Variant(std::int64_t(1));
    s.assign(*a[0], applyBinary(op, s.evaluate(*a[0]), step, s.rules()));
    return Variant{};
}

}  // namespace

Variant incrementVariable(const ArgumentNodes& a, CallSite& s) { return stepVariable(BinaryOp::Add, a, s); }

Variant decrementVariable(const ArgumentNodes& a, CallSite& s)
{
    return stepVariable(BinaryOp::Subtract, a, s);
}

Variant deleteCharacters(const ArgumentNodes& a, CallSite& s)
{
    auto codes = decodeUtf8(toString(s.evaluate(*a[0]), s.rules()));
    const std::int64_t index = toInteger(s.evaluate(*a[1]), s.rules());
    const std::int64_t count = toInteger(s.evaluate(*a[2]), s.rules());
    // An index outside 1..length or a count below 1 changes nothing, though the text is still
    // assigned back; the count is capped, so Delete(s, 2, 10) on 'abcd' removes 3 and leaves 'a'.
    if (index >= 1 && index <= std::int64_t(codes.size()) && count > 0) {
        const auto from = codes.begin() + (index - 1);
        codes.erase(from, from + std::min<std::int64_t>(count, std::int64_t(codes.size()) - index + 1));
    }
    s.assign(*a[0], encodeUtf8(codes));
    return Variant{};
}

Variant insertCharacters(const ArgumentNodes& a, CallSite& s)
{
    const auto piece = decodeUtf8(toString(s.evaluate(*a[0]), s.rules()));
    auto codes = decodeUtf8(toString(s.evaluate(*a[1]), s.rules()));
    std::int64_t index = toInteger(s.evaluate(*a[2]), s.rules());
    // Index 0 inserts at the front; index 9 on 'abc' clamps to 4 and appends.
    index = std::clamp<std::int64_t>(index, 1, std::int64_t(codes.size()) + 1);
    // Checked before the text grows, with SetLength's per-character estimate.
    requireTextRoom(s.rules(), (codes.size() + piece.size()) * (sizeof(char32_t) + 4));
    codes.insert(codes.begin() + (index - 1), piece.begin(), piece.end());
    s.assign(*a[1], encodeUtf8(codes));
    return Variant{};
}

Variant setTextLength(const ArgumentNodes& a, CallSite& s)
{
    auto codes = decodeUtf8(toString(s.evaluate(*a[0]), s.rules()));
    // A negative length empties the text; growing pads with spaces, so SetLength(s, 5) on 'ab'
    // adds three.
    const std::int64_t length = std::max<std::int64_t>(0, toInteger(s.evaluate(*a[1]), s.rules()));
    // Code points while it is made, then the text; up to four bytes each.
    requireTextRoom(s.rules(), std::size_t(length) * (sizeof(char32_t) + 4));
    codes.resize(std::size_t(length), ' ');
    s.assign(*a[0], encodeUtf8(codes));
    return Variant{};
}

Variant decodeDateInto(const ArgumentNodes& a, CallSite& s)
{
    const auto d = decodeDate(toDateTime(s.evaluate(*a[0]), s.rules()));
    s.assign(*a[1], std::int64_t(d.year));
    s.assign(*a[2], std::int64_t(d.month));
    s.assign(*a[3], std::int64_t(d.day));
    return Variant{};
}

Variant decodeTimeInto(const ArgumentNodes& a, CallSite& s)
{
    const auto t = decodeTime(toDateTime(s.evaluate(*a[0]), s.rules()));
    s.assign(*a[1], std::int64_t(t.hour));
    s.assign(*a[2], std::int64_t(t.minute));
    s.assign(*a[3], std::int64_t(t.second));
    s.assign(*a[4], std::int64_t(t.millisecond));
    return Variant{};
}

Variant findObject(const ArgumentNodes& a, CallSite& s)
{
    const auto name = toString(s.evaluate(*a[0]), s.rules());
    return s.isObjectName(name) ? Variant(name) : Variant{};
}

// Get('ds."field"') reads the field as <ds."field"> would.
Variant getByName(const ArgumentNodes& a, CallSite& s)
{
    return s.evaluateText("<" + toString(s.evaluate(*a[0]), s.rules()) + ">");
}

Variant raiseException(const ArgumentNodes& a, CallSite& s)
{
    // Without an argument a fixed message is raised.
    throw ExpressionError(a.empty() ? std::string("Exception raised")
                                    : toString(s.evaluate(*a[0]), s.rules()));
}

// Any value but null counts as assigned.
Variant isAssigned(const ArgumentNodes& a, CallSite& s) { return !s.evaluate(*a[0]).isNull(); }

Variant showMessage(const ArgumentNodes&, CallSite&) { return Variant{}; }

// The third argument is the default answer; the first two are never evaluated.
Variant inputBox(const ArgumentNodes& a, CallSite& s) { return s.evaluate(*a[2]); }

}  // namespace pt::engine::script
