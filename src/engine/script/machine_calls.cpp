// Calls: a script routine, a method of a report object, a built-in, a type cast, or a
// method the report offers by a bare name; and running a routine in its own frame.

#include "engine/script/machine.h"

#include "engine/script/declared_types.h"
#include "engine/script/script_error.h"

namespace pt::engine::script {

// A bare name is tried in this order: script routine, built-in, one-argument type cast, then a
// report method by that name. So a script routine hides a built-in of the same name, and a name
// that matches none of them throws as undeclared.
Variant Machine::evalCall(const Expr& e)
{
    if (e.object) {
        auto path = resolvePath(*e.object);
        if (!path)
            throw ExpressionError("Unknown method '" + e.name + "'");
        if (equalsIgnoreCase(e.name, "FindObject") && e.args.size() == 1) {
            const auto name = toString(eval(*e.args[0]), rules_);
            // Answers the name itself when it names a report object, otherwise null.
            return isObjectName(name) ? Variant(name) : Variant{};
        }
        // Report.Calc parses its text through the owner's cache and evaluates it here, so the text
        // sees the current locals and globals.
        if (equalsIgnoreCase(e.name, "Calc") && e.args.size() == 1 && path->size() == 1 &&
            equalsIgnoreCase((*path)[0].name, "Report"))
            return eval(owner_.parsed(toString(eval(*e.args[0]), rules_)));
        // The method becomes the last path element with no index. Its arguments are evaluated
        // before callMethod runs.
        path->push_back({e.name, {}});
        if (auto v = ctx_.callMethod(*path, evalArgs(e.args)))
            return *v;
        throw ExpressionError("Unknown method '" + describe(*path) + "'");
    }
    if (const Routine* r = findRoutine(e.name))
        return callRoutine(*r, e.args);
    if (auto v = callBuiltin(e.name, e.args, *this))
        return *v;
    // A one-argument name that isTypeCastName accepts gives back its argument's value unchanged.
    if (e.args.size() == 1 && isTypeCastName(e.name))
        return eval(*e.args[0]);
    if (auto v = ctx_.callMethod(ObjectPath{{e.name, {}}}, evalArgs(e.args)))
        return *v;
    undeclared(e.name);
}

Variant Machine::callRoutine(const Routine& r, const std::vector<ExprPtr>& argExprs)
{
    // Fewer arguments than parameters are allowed; invoke fills the rest.
    if (argExprs.size() > r.parameters.size())
        throw ExpressionError("Too many arguments for " + r.name);
    std::vector<Variant> args = evalArgs(argExprs);
    std::vector<Variant> out;
    Variant result = invoke(r, std::move(args), &out);
    // Only by-reference parameters that were actually passed are written back, in order, through
    // assignTo on the argument expressions.
    for (std::size_t i = 0; i < argExprs.size(); ++i)
        if (r.parameters[i].byReference)
            assignTo(*argExprs[i], out[i]);
    return result;
}

Variant Machine::invoke(const Routine& routine, std::vector<Variant> args, std::vector<Variant>* outArgs,
                        std::string_view senderName)
{
    // The depth is checked before the budget is spent, and DepthGuard lowers it again even when
    // the body throws.
    if (s_.depth >= kMaxCallDepth)
        throw ExpressionError("Stack overflow in " + routine.name);
    budget_.spend();
    ++s_.depth;
    struct DepthGuard {
        int& d;
        ~DepthGuard() { --d; }
    } depthGuard{s_.depth};

    Frame frame;
    frame.routine = &routine;
    for (std::size_t i = 0; i < routine.parameters.size(); ++i) {
        const auto& p = routine.parameters[i];
        Slot slot;
        // With a sender name, the first parameter holds an object name whatever its declared type.
        slot.isObject = isObjectType(p.typeName) || (i == 0 && !senderName.empty());
        // The order is: a passed value, then the sender name, then the default expression, then
        // the type's default. The default expression runs in the caller's frame, since this frame
        // is not pushed yet.
        if (i < args.size())
            slot.value = args[i];
        else if (i == 0 && !senderName.empty())
            slot.value = std::string(senderName);
        else if (p.initialValue)
            slot.value = eval(*p.initialValue);
        else
            slot.value = defaultForType(p.typeName);
        frame.locals[p.name] = std::move(slot);
    }
    if (routine.isFunction)
        frame.locals["Result"] = Slot{defaultForType(routine.resultType), isObjectType(routine.resultType)};
    // The frame is pushed only now, so constants and then locals are evaluated inside it and can
    // see the parameters and earlier constants.
    PushGuard guard(s_.frames, std::move(frame));
    Frame& active = s_.frames.back();
    for (const auto& c : routine.constants)
        active.locals[c.name] = Slot{eval(*c.initialValue), false};
    for (const auto& v : routine.locals)
        active.locals[v.name] = Slot{v.initialValue ? eval(*v.initialValue) : defaultForType(v.typeName),
                                     isObjectType(v.typeName)};
    if (routine.body)
        exec(*routine.body);
    // Collects every parameter's final value in declaration order, not only the by-reference ones.
    // The frame is read through back() again because nested calls push onto s_.frames and may
    // reallocate it.
    if (outArgs) {
        outArgs->clear();
        for (const auto& p : routine.parameters)
            outArgs->push_back(s_.frames.back().locals[p.name].value);
    }
    // The Flow returned by exec is ignored: Exit simply ends the body, and Result holds whatever
    // was last stored in it.
    if (!routine.isFunction)
        return Variant{};
    return s_.frames.back().locals["Result"].value;
}

}  // namespace pt::engine::script
