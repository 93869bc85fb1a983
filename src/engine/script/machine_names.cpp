// Names and paths: which variable, binding, constant, routine, report variable or object
// a name means, the object path a member expression spells, and assignment to either.

#include "engine/script/machine.h"

#include "engine/script/declared_types.h"
#include "engine/script/script_error.h"
#include "engine/script/text_utils.h"

namespace pt::engine::script {

namespace {

// "Report" and "Engine" count as objects whatever the context says, in any letter case.
bool alwaysObject(std::string_view name)
{
    return equalsIgnoreCase(name, "Report") || equalsIgnoreCase(name, "Engine");
}

}  // namespace

// Matches exactly Report.Variables[x], with a single index and letter case ignored. getPath and
// assignTo send this path to the report-variable store instead of to property access.
bool isReportVariables(const ObjectPath& path)
{
    return path.size() == 2 && equalsIgnoreCase(path[0].name, "Report") &&
           equalsIgnoreCase(path[1].name, "Variables") && path[1].index.size() == 1;
}

// Joins segment names with dots and marks an indexed segment with "[]" without its index values,
// e.g. "Report.Variables[]" for Report.Variables['x'].
std::string describe(const ObjectPath& path)
{
    std::string out;
    for (const auto& seg : path)
        out += (out.empty() ? "" : ".") + seg.name + (seg.index.empty() ? "" : "[]");
    return out;
}

// Locals exist only in a frame that runs a routine. Inside a function, the function's own name
// stands for its "Result" local, so assigning to that name sets the value the function returns.
Slot* Machine::findLocal(std::string_view name)
{
    Frame& f = frame();
    if (!f.routine)
        return nullptr;
    const auto it = f.locals.find(name);
    if (it != f.locals.end())
        return &it->second;
    if (f.routine->isFunction && equalsIgnoreCase(name, f.routine->name))
        return &f.locals.find("Result")->second;
    return nullptr;
}

Slot* Machine::findGlobal(std::string_view name)
{
    const auto it = s_.globals.find(name);
    return it == s_.globals.end() ? nullptr : &it->second;
}

// A local hides a global of the same name.
Slot* Machine::findVariable(std::string_view name)
{
    if (Slot* local = findLocal(name))
        return local;
    return findGlobal(name);
}

const Routine* Machine::findRoutine(std::string_view name) const
{
    const auto it = s_.routines.find(name);
    return it == s_.routines.end() ? nullptr : it->second;
}

bool Machine::isObjectName(std::string_view name) { return alwaysObject(name) || ctx_.isObject(name); }

// Always throws; the Variant-returning callers rely on this to end their last path.
void Machine::undeclared(std::string_view name)
{
    throw ExpressionError("Undeclared identifier: '" + std::string(name) + "'");
}

// Lookup order: locals, bindings (such as Value in highlight conditions), the with objects
// innermost first, globals, constants, a routine called with no arguments, report variables,
// object names, built-in functions with no arguments, built-in constants, and finally the
// context's fallback. Because with objects come before globals, a property of a with object hides
// a global of the same name.
Variant Machine::evalIdentifier(const Expr& e)
{
    const std::string& name = e.name;
    if (Slot* local = findLocal(name))
        return local->value;
    if (const auto it = s_.bindings.find(name); it != s_.bindings.end())
        return it->second;
    for (auto it = frame().withPaths.rbegin(); it != frame().withPaths.rend(); ++it) {
        ObjectPath path = *it;
        path.push_back({name, {}});
        if (auto v = ctx_.getProperty(path))
            return *v;
    }
    if (Slot* global = findGlobal(name))
        return global->value;
    if (const auto it = s_.constants.find(name); it != s_.constants.end())
        return it->second;
    if (const Routine* r = findRoutine(name))
        return invoke(*r, {}, nullptr);
    if (auto stored = ctx_.reportVariable(name))
        return evaluateVariableValue(name, *stored);
    // An object name evaluates to its own name as text; resolvePath turns such a text back into a
    // path when it is held by a variable marked isObject.
    if (isObjectName(name))
        return std::string(name);
    if (auto v = callBuiltin(name, std::vector<Variant>{}, rules_))
        return *v;
    if (auto c = builtinConstant(name))
        return *c;
    if (auto v = ctx_.unknownIdentifier(name))
        return *v;
    undeclared(name);
}

// Gives the object path an expression spells, or nullopt when it names no object, so callers can
// fall back to plain evaluation. Member and Index steps extend the path of their base, and a base
// that gives nullopt gives nullopt for the whole chain.
std::optional<ObjectPath> Machine::resolvePath(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Identifier: {
        if (Slot* v = findVariable(e.name)) {
            // A variable that does not hold a non-empty object name stops the search, so a
            // variable named like an object hides that object here.
            if (v->isObject && v->value.is<std::string>() && !v->value.get<std::string>().empty())
                return ObjectPath{{v->value.get<std::string>(), {}}};
            return std::nullopt;
        }
        if (isObjectName(e.name))
            return ObjectPath{{e.name, {}}};
        // Only the innermost with object is used here, whereas evalIdentifier tries every with
        // object in turn.
        if (!frame().withPaths.empty()) {
            ObjectPath path = frame().withPaths.back();
            path.push_back({e.name, {}});
            return path;
        }
        return std::nullopt;
    }
    case ExprKind::Call:
        // FindObject('x') is resolved here, evaluating its argument, but only when the context
        // knows x as an object.
        if (equalsIgnoreCase(e.name, "FindObject") && e.args.size() == 1) {
            const auto name = toString(eval(*e.args[0]), rules_);
            if (name.empty() || !isObjectName(name))
                return std::nullopt;
            return ObjectPath{{name, {}}};
        }
        // A one-argument type cast T(x), with no script routine named T, passes through unchanged:
        // the path is x's own.
        if (!e.object && e.args.size() == 1 && isTypeCastName(e.name) && !findRoutine(e.name))
            return resolvePath(*e.args[0]);
        // A method call inside a longer path (ds.FieldByName('f').Value): one step of the
        // path with its arguments, for the report to answer.
        if (e.object)
            if (auto base = resolvePath(*e.object)) {
                base->push_back({e.name, evalArgs(e.args)});
                return base;
            }
        return std::nullopt;
    case ExprKind::Member: {
        auto base = resolvePath(*e.object);
        if (!base)
            return std::nullopt;
        base->push_back({e.name, {}});
        return base;
    }
    case ExprKind::Index: {
        auto base = resolvePath(*e.object);
        if (!base)
            return std::nullopt;
        // The index values attach to the last segment, so a.b[1] becomes segments a and b, with
        // [1] on b.
        base->back().index = evalArgs(e.args);
        return base;
    }
    default: return std::nullopt;
    }
}

// Report.Variables[name] returns the stored value as it is, without evaluating it as an expression
// the way evalIdentifier does. A missing variable gives an empty Variant rather than an error.
Variant Machine::getPath(const ObjectPath& path)
{
    if (isReportVariables(path)) {
        const auto name = toString(path[1].index[0], rules_);
        if (auto v = ctx_.reportVariable(name))
            return *v;
        return Variant{};
    }
    if (auto v = ctx_.getProperty(path))
        return *v;
    throw ExpressionError("Unknown property '" + describe(path) + "'");
}

// For a bare name the targets are tried in this order: a local, each with object innermost first
// (through setProperty), then a global. Constants, bindings and report variables cannot be
// assigned by a bare name, so such a name ends in undeclared.
void Machine::assignTo(const Expr& target, const Variant& value)
{
    switch (target.kind) {
    case ExprKind::Identifier:
    case ExprKind::SystemVariable: {
        if (Slot* local = findLocal(target.name)) {
            local->value = value;
            return;
        }
        for (auto it = frame().withPaths.rbegin(); it != frame().withPaths.rend(); ++it) {
            ObjectPath path = *it;
            path.push_back({target.name, {}});
            if (ctx_.setProperty(path, value))
                return;
        }
        if (Slot* global = findGlobal(target.name)) {
            global->value = value;
            return;
        }
        undeclared(target.name);
    }
    case ExprKind::Member:
    case ExprKind::Index: {
        if (auto path = resolvePath(target)) {
            if (isReportVariables(*path)) {
                ctx_.setReportVariable(toString((*path)[1].index[0], rules_), value);
                return;
            }
            if (ctx_.setProperty(*path, value))
                return;
            throw ExpressionError("Cannot assign to '" + describe(*path) + "'");
        }
        // s[i] := v replaces the i-th code point of the text with the first code point of v's text
        // (0 when v is empty), then assigns the whole re-encoded text back to the base through
        // assignTo. Example: s = 'abc' and s[2] := 'XY' gives 'aXc'.
        if (target.kind == ExprKind::Index && target.args.size() == 1) {
            // s[i] := 'x' on a text variable
            auto codes = decodeUtf8(toString(eval(*target.object), rules_));
            const std::int64_t i = toInteger(eval(*target.args[0]), rules_);
            if (i < 1 || i > std::int64_t(codes.size()))
                throw ExpressionError("Index " + std::to_string(i) + " is out of bounds");
            const auto replacement = decodeUtf8(toString(value, rules_));
            codes[std::size_t(i - 1)] = replacement.empty() ? 0 : replacement.front();
            assignTo(*target.object, encodeUtf8(codes));
            return;
        }
        throw ExpressionError("Cannot assign to '" + target.name + "'");
    }
    default: throw ExpressionError("Left side cannot be assigned to");
    }
}

}  // namespace pt::engine::script
