#include "engine/script/interpreter.h"

#include "base/strings.h"
#include "engine/script/builtins.h"
#include "engine/script/format_bridge.h"
#include "engine/script/parser.h"
#include "engine/script/script_error.h"
#include "engine/script/text_utils.h"

#include <algorithm>
#include <map>

namespace pt::engine::script {

namespace {

// Deep enough for any honest recursion in a template, shallow enough for the C++ stack.
constexpr int kMaxCallDepth = 200;
constexpr int kMaxVariableDepth = 32;

struct Slot {
    Variant value;
    bool isObject = false;  // holds the name of a report object (Sender, a TfrxMemoView var)
};
using Scope = std::map<std::string, Slot, LessIgnoreCase>;

enum class Flow { Normal, Break, Continue, Exit };

bool isObjectType(std::string_view type)
{
    return startsWithIgnoreCase(type, "Tfrx") || equalsIgnoreCase(type, "TObject") ||
           equalsIgnoreCase(type, "TComponent") || equalsIgnoreCase(type, "TPersistent");
}

Variant defaultForType(std::string_view type)
{
    static const std::pair<const char*, int> names[] = {
        {"integer", 0}, {"longint", 0}, {"cardinal", 0}, {"byte", 0}, {"word", 0},
        {"smallint", 0}, {"shortint", 0}, {"int64", 0}, {"longword", 0},
        {"string", 1}, {"ansistring", 1}, {"widestring", 1}, {"unicodestring", 1},
        {"shortstring", 1}, {"char", 1}, {"widechar", 1}, {"ansichar", 1},
        {"boolean", 2}, {"real", 3}, {"double", 3}, {"extended", 3}, {"single", 3},
        {"float", 3}, {"currency", 4}, {"tdatetime", 5}, {"tdate", 5}, {"ttime", 5},
    };
    const auto first = type.substr(0, type.find(' '));
    const auto base = first.substr(0, first.find('['));
    for (const auto& [n, kind] : names) {
        if (!equalsIgnoreCase(base, n))
            continue;
        switch (kind) {
        case 0: return std::int64_t(0);
        case 1: return std::string();
        case 2: return false;
        case 3: return 0.0;
        case 4: return Currency{};
        default: return DateTime{};
        }
    }
    return Variant{};
}

bool isTypeCastName(std::string_view name)
{
    return name.size() > 1 && (name[0] == 'T' || name[0] == 't') && !isBuiltin(name);
}

}  // namespace

struct Frame {
    const Routine* routine = nullptr;
    Scope locals;
    std::vector<ObjectPath> withPaths;
};

struct Interpreter::State {
    Program program;
    std::map<std::string, const Routine*, LessIgnoreCase> routines;
    Scope globals;
    std::map<std::string, Variant, LessIgnoreCase> constants;
    std::map<std::string, Variant, LessIgnoreCase> bindings;
    std::map<std::string, ExprPtr, std::less<>> cache;
    std::vector<Frame> frames{Frame{}};
    std::vector<std::string> variablesInUse;
    int depth = 0;
};

namespace {

// Pops what it pushed, on every way out.
template <class Container>
class PushGuard {
public:
    PushGuard(Container& c, typename Container::value_type value) : c_(c) { c_.push_back(std::move(value)); }
    ~PushGuard() { c_.pop_back(); }
    PushGuard(const PushGuard&) = delete;
    PushGuard& operator=(const PushGuard&) = delete;

private:
    Container& c_;
};

}  // namespace

// Evaluates expressions and runs statements over the interpreter's state; one per call
// from outside, so it can cache the context's options and rules.
class Machine {
public:
    Machine(Interpreter& owner, Interpreter::State& state, EvalContext& context)
        : owner_(owner), s_(state), ctx_(context), budget_(owner.budget()), rules_(owner.rules()),
          options_(context.options())
    {
    }

    // ---- expressions ----

    Variant eval(const Expr& e)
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

    Variant evaluateVariableValue(std::string_view name, const Variant& stored)
    {
        if (!stored.is<std::string>())
            return stored;
        const auto& text = stored.get<std::string>();
        if (trimView(text).empty())
            return Variant{};
        for (const auto& inUse : s_.variablesInUse)
            if (equalsIgnoreCase(inUse, name))
                throw ExpressionError("Circular reference in variable '" + std::string(name) + "'");
        if (s_.variablesInUse.size() >= std::size_t(kMaxVariableDepth))
            throw ExpressionError("Variables nest too deeply");
        // Variables that use each other twice over grow without a statement to count.
        budget_.spend();
        PushGuard guard(s_.variablesInUse, std::string(name));
        return eval(owner_.parsed(text));
    }

    // ---- statements ----

    Flow exec(const Stmt& st)
    {
        budget_.spend();
        switch (st.kind) {
        case StmtKind::Empty: return Flow::Normal;
        case StmtKind::Expression: execExpressionStatement(*st.expr); return Flow::Normal;
        case StmtKind::Assign: assignTo(*st.target, eval(*st.expr)); return Flow::Normal;
        case StmtKind::Block: return execList(st.body);
        case StmtKind::If:
            if (toBoolean(eval(*st.condition), rules_))
                return execList(st.body);
            return execList(st.elseBody);
        case StmtKind::Case: return execCase(st);
        case StmtKind::For: return execFor(st);
        case StmtKind::While:
            while (toBoolean(eval(*st.condition), rules_) != st.conditionInverted) {
                budget_.spend();  // a turn of an empty body costs too
                const Flow f = execList(st.body);
                if (f == Flow::Break)
                    break;
                if (f == Flow::Exit)
                    return f;
                if (execList(st.elseBody) == Flow::Exit)
                    return Flow::Exit;
            }
            return Flow::Normal;
        case StmtKind::Repeat:
            for (;;) {
                budget_.spend();
                const Flow f = execList(st.body);
                if (f == Flow::Break)
                    break;
                if (f == Flow::Exit)
                    return f;
                if (toBoolean(eval(*st.condition), rules_) != st.conditionInverted)
                    break;
            }
            return Flow::Normal;
        case StmtKind::With: return execWith(st, 0);
        case StmtKind::Exit:
            if (st.expr)
                setResult(eval(*st.expr));
            return Flow::Exit;
        case StmtKind::Break: return Flow::Break;
        case StmtKind::Continue: return Flow::Continue;
        case StmtKind::Try: return execTry(st);
        }
        return Flow::Normal;
    }

    Flow execList(const std::vector<StmtPtr>& list)
    {
        for (const auto& st : list) {
            const Flow f = exec(*st);
            if (f != Flow::Normal)
                return f;
        }
        return Flow::Normal;
    }

    Variant invoke(const Routine& routine, std::vector<Variant> args, std::vector<Variant>* outArgs,
                   std::string_view senderName = {})
    {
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
            slot.isObject = isObjectType(p.typeName) || (i == 0 && !senderName.empty());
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
        PushGuard guard(s_.frames, std::move(frame));
        Frame& active = s_.frames.back();
        for (const auto& c : routine.constants)
            active.locals[c.name] = Slot{eval(*c.initialValue), false};
        for (const auto& v : routine.locals)
            active.locals[v.name] = Slot{v.initialValue ? eval(*v.initialValue) : defaultForType(v.typeName),
                                         isObjectType(v.typeName)};
        if (routine.body)
            exec(*routine.body);
        if (outArgs) {
            outArgs->clear();
            for (const auto& p : routine.parameters)
                outArgs->push_back(s_.frames.back().locals[p.name].value);
        }
        if (!routine.isFunction)
            return Variant{};
        return s_.frames.back().locals["Result"].value;
    }

private:
    Interpreter& owner_;
    Interpreter::State& s_;
    EvalContext& ctx_;
    StepBudget& budget_;
    ValueRules rules_;
    EvalOptions options_;

    Frame& frame() { return s_.frames.back(); }

    Slot* findLocal(std::string_view name)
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

    Slot* findGlobal(std::string_view name)
    {
        const auto it = s_.globals.find(name);
        return it == s_.globals.end() ? nullptr : &it->second;
    }

    Slot* findVariable(std::string_view name)
    {
        if (Slot* local = findLocal(name))
            return local;
        return findGlobal(name);
    }

    const Routine* findRoutine(std::string_view name) const
    {
        const auto it = s_.routines.find(name);
        return it == s_.routines.end() ? nullptr : it->second;
    }

    static bool alwaysObject(std::string_view name)
    {
        return equalsIgnoreCase(name, "Report") || equalsIgnoreCase(name, "Engine");
    }

    bool isObjectName(std::string_view name)
    {
        return alwaysObject(name) || ctx_.isObject(name);
    }

    void setResult(const Variant& v)
    {
        Frame& f = frame();
        if (f.routine && f.routine->isFunction)
            f.locals["Result"].value = v;
    }

    [[noreturn]] static void undeclared(std::string_view name)
    {
        throw ExpressionError("Undeclared identifier: '" + std::string(name) + "'");
    }

    Variant evalIdentifier(const Expr& e)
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
        if (isObjectName(name))
            return std::string(name);
        if (isBuiltin(name))
            return *callBuiltin(name, {}, rules_);
        if (auto c = builtinConstant(name))
            return *c;
        if (auto v = ctx_.unknownIdentifier(name))
            return *v;
        undeclared(name);
    }

    Variant evalDataField(const std::string& dataset, const std::string& field)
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

    Variant evalVariableRef(const std::string& name)
    {
        static const char* const systemNames[] = {"Page", "Page#", "TotalPages", "TotalPages#",
                                                  "Line", "Line#", "CopyName#", "Date", "Time"};
        for (const char* sys : systemNames)
            if (equalsIgnoreCase(name, sys))
                return evalSystemVariable(sys);
        if (auto stored = ctx_.reportVariable(name))
            return evaluateVariableValue(name, *stored);
        if (Slot* v = findVariable(name))
            return v->value;
        if (const auto dot = name.find('.'); dot != std::string::npos)
            return evalDataField(name.substr(0, dot), name.substr(dot + 1));
        if (auto v = ctx_.unknownIdentifier(name))
            return *v;
        throw ExpressionError("Unknown variable '" + name + "'");
    }

    Variant evalSystemVariable(const std::string& name)
    {
        if (Slot* v = findVariable(name))
            return v->value;
        if (auto v = ctx_.systemVariable(name))
            return *v;
        if (name == "Date" || name == "Time")
            return *callBuiltin(name, {}, rules_);
        undeclared(name);
    }

    bool inSet(const Variant& value, const Expr& set)
    {
        for (const auto& element : set.args) {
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
    Variant evalSetMask(const Expr& e)
    {
        std::int64_t mask = 0;
        for (const auto& element : e.args) {
            if (element->kind == ExprKind::Binary && element->isRange)
                throw ExpressionError("A range is only allowed in a set tested with 'in'");
            mask |= toInteger(eval(*element), rules_);
        }
        return mask;
    }

    Variant evalBinary(const Expr& e)
    {
        if (e.isRange)
            throw ExpressionError("A range is only allowed inside a set");
        const Variant left = eval(*e.args[0]);
        if (e.isIn) {
            const Expr& right = *e.args[1];
            if (right.kind == ExprKind::Set)
                return inSet(left, right);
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
            if (options_.ignoreDivByZero)
                return std::int64_t(0);
            throw;
        }
    }

    Variant evalAggregate(const Expr& e)
    {
        if (auto v = ctx_.aggregateValue(e))
            return *v;
        if ((e.name == "MIN" || e.name == "MAX") && e.args.size() == 2) {
            std::vector<Variant> args{eval(*e.args[0]), eval(*e.args[1])};
            return *callBuiltin(e.name, args, rules_);
        }
        throw ExpressionError("Aggregate " + e.name + " is not available here");
    }

    std::vector<Variant> evalArgs(const std::vector<ExprPtr>& args)
    {
        std::vector<Variant> values;
        values.reserve(args.size());
        for (const auto& a : args)
            values.push_back(eval(*a));
        return values;
    }

    std::optional<ObjectPath> resolvePath(const Expr& e)
    {
        switch (e.kind) {
        case ExprKind::Identifier: {
            if (Slot* v = findVariable(e.name)) {
                if (v->isObject && v->value.is<std::string>() && !v->value.get<std::string>().empty())
                    return ObjectPath{{v->value.get<std::string>(), {}}};
                return std::nullopt;
            }
            if (isObjectName(e.name))
                return ObjectPath{{e.name, {}}};
            if (!frame().withPaths.empty()) {
                ObjectPath path = frame().withPaths.back();
                path.push_back({e.name, {}});
                return path;
            }
            return std::nullopt;
        }
        case ExprKind::Call:
            if (equalsIgnoreCase(e.name, "FindObject") && e.args.size() == 1) {
                const auto name = toString(eval(*e.args[0]), rules_);
                if (name.empty() || !isObjectName(name))
                    return std::nullopt;
                return ObjectPath{{name, {}}};
            }
            if (!e.object && e.args.size() == 1 && isTypeCastName(e.name) && !findRoutine(e.name))
                return resolvePath(*e.args[0]);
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
            base->back().index = evalArgs(e.args);
            return base;
        }
        default:
            return std::nullopt;
        }
    }

    static bool isReportVariables(const ObjectPath& path)
    {
        return path.size() == 2 && equalsIgnoreCase(path[0].name, "Report") &&
               equalsIgnoreCase(path[1].name, "Variables") && path[1].index.size() == 1;
    }

    Variant getPath(const ObjectPath& path)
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

    static std::string describe(const ObjectPath& path)
    {
        std::string out;
        for (const auto& seg : path)
            out += (out.empty() ? "" : ".") + seg.name + (seg.index.empty() ? "" : "[]");
        return out;
    }

    Variant evalMember(const Expr& e)
    {
        if (auto path = resolvePath(e))
            return getPath(*path);
        throw ExpressionError("Unknown property '" + e.name + "'");
    }

    Variant evalIndex(const Expr& e)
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

    void assignTo(const Expr& target, const Variant& value)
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
        default:
            throw ExpressionError("Left side cannot be assigned to");
        }
    }

    void execExpressionStatement(const Expr& e)
    {
        // A bare Engine.NewPage or ds.Next is a method call.
        if (e.kind == ExprKind::Member) {
            if (auto path = resolvePath(e)) {
                if (ctx_.callMethod(*path, {}))
                    return;
                if (ctx_.getProperty(*path))
                    return;
                throw ExpressionError("Unknown method '" + describe(*path) + "'");
            }
        }
        eval(e);
    }

    Variant evalCall(const Expr& e)
    {
        if (e.object) {
            auto path = resolvePath(*e.object);
            if (!path)
                throw ExpressionError("Unknown method '" + e.name + "'");
            if (equalsIgnoreCase(e.name, "FindObject") && e.args.size() == 1) {
                const auto name = toString(eval(*e.args[0]), rules_);
                return isObjectName(name) ? Variant(name) : Variant{};
            }
            if (equalsIgnoreCase(e.name, "Calc") && e.args.size() == 1 && path->size() == 1 &&
                equalsIgnoreCase((*path)[0].name, "Report"))
                return eval(owner_.parsed(toString(eval(*e.args[0]), rules_)));
            path->push_back({e.name, {}});
            if (auto v = ctx_.callMethod(*path, evalArgs(e.args)))
                return *v;
            throw ExpressionError("Unknown method '" + describe(*path) + "'");
        }
        if (const Routine* r = findRoutine(e.name))
            return callRoutine(*r, e.args);
        if (auto v = callSpecial(e))
            return *v;
        if (isBuiltin(e.name))
            return *callBuiltin(e.name, evalArgs(e.args), rules_);
        if (e.args.size() == 1 && isTypeCastName(e.name))
            return eval(*e.args[0]);
        if (auto v = ctx_.callMethod(ObjectPath{{e.name, {}}}, evalArgs(e.args)))
            return *v;
        undeclared(e.name);
    }

    Variant callRoutine(const Routine& r, const std::vector<ExprPtr>& argExprs)
    {
        if (argExprs.size() > r.parameters.size())
            throw ExpressionError("Too many arguments for " + r.name);
        std::vector<Variant> args = evalArgs(argExprs);
        std::vector<Variant> out;
        Variant result = invoke(r, std::move(args), &out);
        for (std::size_t i = 0; i < argExprs.size(); ++i)
            if (r.parameters[i].byReference)
                assignTo(*argExprs[i], out[i]);
        return result;
    }

    void requireArgs(const Expr& e, std::size_t min, std::size_t max)
    {
        if (e.args.size() < min || e.args.size() > max)
            throw ExpressionError("Wrong number of arguments for " + e.name);
    }

    // Built-ins that need the unevaluated arguments: lazy IIF, sets of Format, and the
    // procedures that write into their var parameters.
    std::optional<Variant> callSpecial(const Expr& e)
    {
        const std::string& n = e.name;
        if (equalsIgnoreCase(n, "IIF")) {
            requireArgs(e, 3, 3);
            return toBoolean(eval(*e.args[0]), rules_) ? eval(*e.args[1]) : eval(*e.args[2]);
        }
        if (equalsIgnoreCase(n, "Format")) {
            requireArgs(e, 1, 2);
            std::vector<Variant> args{eval(*e.args[0])};
            if (e.args.size() == 2) {
                if (e.args[1]->kind == ExprKind::Set) {
                    for (const auto& a : e.args[1]->args)
                        args.push_back(eval(*a));
                } else {
                    args.push_back(eval(*e.args[1]));
                }
            }
            return *callBuiltin("Format", args, rules_);
        }
        if (equalsIgnoreCase(n, "Inc") || equalsIgnoreCase(n, "Dec")) {
            requireArgs(e, 1, 2);
            const Variant step = e.args.size() > 1 ? eval(*e.args[1]) : Variant(std::int64_t(1));
            const BinaryOp op = equalsIgnoreCase(n, "Inc") ? BinaryOp::Add : BinaryOp::Subtract;
            assignTo(*e.args[0], applyBinary(op, eval(*e.args[0]), step, rules_));
            return Variant{};
        }
        if (equalsIgnoreCase(n, "Delete")) {
            requireArgs(e, 3, 3);
            auto codes = decodeUtf8(toString(eval(*e.args[0]), rules_));
            const std::int64_t index = toInteger(eval(*e.args[1]), rules_);
            const std::int64_t count = toInteger(eval(*e.args[2]), rules_);
            if (index >= 1 && index <= std::int64_t(codes.size()) && count > 0) {
                const auto from = codes.begin() + (index - 1);
                codes.erase(from, from + std::min<std::int64_t>(count, std::int64_t(codes.size()) - index + 1));
            }
            assignTo(*e.args[0], encodeUtf8(codes));
            return Variant{};
        }
        if (equalsIgnoreCase(n, "Insert")) {
            requireArgs(e, 3, 3);
            const auto piece = decodeUtf8(toString(eval(*e.args[0]), rules_));
            auto codes = decodeUtf8(toString(eval(*e.args[1]), rules_));
            std::int64_t index = toInteger(eval(*e.args[2]), rules_);
            index = std::clamp<std::int64_t>(index, 1, std::int64_t(codes.size()) + 1);
            codes.insert(codes.begin() + (index - 1), piece.begin(), piece.end());
            assignTo(*e.args[1], encodeUtf8(codes));
            return Variant{};
        }
        if (equalsIgnoreCase(n, "SetLength")) {
            requireArgs(e, 2, 2);
            auto codes = decodeUtf8(toString(eval(*e.args[0]), rules_));
            const std::int64_t length = std::max<std::int64_t>(0, toInteger(eval(*e.args[1]), rules_));
            codes.resize(std::size_t(length), ' ');
            assignTo(*e.args[0], encodeUtf8(codes));
            return Variant{};
        }
        if (equalsIgnoreCase(n, "DecodeDate")) {
            requireArgs(e, 4, 4);
            const auto d = decodeDate(toDateTime(eval(*e.args[0]), rules_));
            assignTo(*e.args[1], std::int64_t(d.year));
            assignTo(*e.args[2], std::int64_t(d.month));
            assignTo(*e.args[3], std::int64_t(d.day));
            return Variant{};
        }
        if (equalsIgnoreCase(n, "DecodeTime")) {
            requireArgs(e, 5, 5);
            const auto t = decodeTime(toDateTime(eval(*e.args[0]), rules_));
            assignTo(*e.args[1], std::int64_t(t.hour));
            assignTo(*e.args[2], std::int64_t(t.minute));
            assignTo(*e.args[3], std::int64_t(t.second));
            assignTo(*e.args[4], std::int64_t(t.millisecond));
            return Variant{};
        }
        if (equalsIgnoreCase(n, "FindObject")) {
            requireArgs(e, 1, 1);
            const auto name = toString(eval(*e.args[0]), rules_);
            return isObjectName(name) ? Variant(name) : Variant{};
        }
        if (equalsIgnoreCase(n, "Get")) {
            requireArgs(e, 1, 1);
            return eval(owner_.parsed("<" + toString(eval(*e.args[0]), rules_) + ">"));
        }
        if (equalsIgnoreCase(n, "Assigned")) {
            requireArgs(e, 1, 1);
            return !eval(*e.args[0]).isNull();
        }
        if (equalsIgnoreCase(n, "ShowMessage")) {
            return Variant{};  // no windows in this engine
        }
        if (equalsIgnoreCase(n, "InputBox")) {
            requireArgs(e, 3, 3);
            return eval(*e.args[2]);  // the default answer: nobody is asked
        }
        if (equalsIgnoreCase(n, "RaiseException")) {
            throw ExpressionError(e.args.empty() ? std::string("Exception raised")
                                                 : toString(eval(*e.args[0]), rules_));
        }
        return std::nullopt;
    }

    bool caseMatches(const Variant& value, const CaseBranch& branch)
    {
        for (const auto& label : branch.labels) {
            if (label->kind == ExprKind::Binary && label->isRange) {
                if (compareValues(value, eval(*label->args[0]), rules_) >= 0 &&
                    compareValues(value, eval(*label->args[1]), rules_) <= 0)
                    return true;
            } else if (compareValues(value, eval(*label), rules_) == 0) {
                return true;
            }
        }
        return false;
    }

    Flow execCase(const Stmt& st)
    {
        const Variant selector = eval(*st.condition);
        for (const auto& branch : st.branches)
            if (caseMatches(selector, branch))
                return branch.body ? exec(*branch.body) : Flow::Normal;
        return execList(st.elseBody);
    }

    Flow execFor(const Stmt& st)
    {
        Expr loopVar;
        loopVar.kind = ExprKind::Identifier;
        loopVar.name = st.name;
        std::int64_t i = toInteger(eval(*st.expr), rules_);
        const std::int64_t limit = toInteger(eval(*st.limit), rules_);
        for (; st.downTo ? i >= limit : i <= limit; st.downTo ? --i : ++i) {
            budget_.spend();
            assignTo(loopVar, i);
            const Flow f = execList(st.body);
            if (f == Flow::Break)
                break;
            if (f == Flow::Exit)
                return f;
        }
        return Flow::Normal;
    }

    Flow execWith(const Stmt& st, std::size_t target)
    {
        if (target == st.targets.size())
            return execList(st.body);
        auto path = resolvePath(*st.targets[target]);
        if (!path)
            throw ExpressionError("'with' needs an object");
        PushGuard guard(frame().withPaths, std::move(*path));
        return execWith(st, target + 1);
    }

    Flow execTry(const Stmt& st)
    {
        if (st.isFinally) {
            Flow f = Flow::Normal;
            try {
                f = execList(st.body);
            } catch (...) {
                execList(st.elseBody);
                throw;
            }
            const Flow after = execList(st.elseBody);
            return after != Flow::Normal ? after : f;
        }
        try {
            return execList(st.body);
        } catch (const pt::Exception&) {
            return execList(st.elseBody);
        }
    }
};

Interpreter::Interpreter(EvalContext& context, StepBudget& budget)
    : context_(context), budget_(budget), state_(std::make_unique<State>())
{
}

Interpreter::Interpreter(EvalContext& context)
    : context_(context), ownBudget_(std::make_unique<StepBudget>()), budget_(*ownBudget_),
      state_(std::make_unique<State>())
{
}

Interpreter::~Interpreter() = default;

ValueRules Interpreter::rules() const
{
    return ValueRules{&context_.formatSettings(), context_.options().convertNulls};
}

namespace {

void registerRoutines(std::map<std::string, const Routine*, LessIgnoreCase>& table,
                      const std::vector<std::unique_ptr<Routine>>& routines)
{
    for (const auto& r : routines) {
        table[r->name] = r.get();
        registerRoutines(table, r->nested);
    }
}

// Blank text, or the skeleton a designer writes for an empty script ("{ }").
bool holdsNoCode(std::string_view text)
{
    for (char c : text)
        if (!(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '{' || c == '}' || c == ';'))
            return false;
    return true;
}

}  // namespace

void Interpreter::loadScript(std::string_view scriptText, std::string_view language)
{
    state_ = std::make_unique<State>();
    if (holdsNoCode(scriptText))
        return;
    switch (scriptLanguageFromName(language)) {
    case ScriptLanguage::Pascal: state_->program = parseProgram(scriptText); break;
    case ScriptLanguage::Cpp:
    case ScriptLanguage::JScript: state_->program = parseCFamilyProgram(scriptText); break;
    case ScriptLanguage::Basic: state_->program = parseBasicProgram(scriptText); break;
    default: throw ExpressionError("Script language \"" + std::string(language) + "\" is not supported");
    }
    registerRoutines(state_->routines, state_->program.routines);
    Machine m(*this, *state_, context_);
    for (const auto& c : state_->program.constants)
        state_->constants[c.name] = m.eval(*c.initialValue);
    for (const auto& g : state_->program.globals)
        state_->globals[g.name] = Slot{g.initialValue ? m.eval(*g.initialValue) : defaultForType(g.typeName),
                                       isObjectType(g.typeName)};
}

bool Interpreter::hasMainBlock() const
{
    return state_->program.main != nullptr;
}

void Interpreter::runMain()
{
    if (!state_->program.main)
        return;
    Machine m(*this, *state_, context_);
    m.exec(*state_->program.main);
}

bool Interpreter::hasRoutine(std::string_view name) const
{
    return state_->routines.contains(name);
}

void Interpreter::callEvent(std::string_view routineName, std::string_view senderName)
{
    const auto it = state_->routines.find(routineName);
    if (it == state_->routines.end())
        throw ExpressionError("Undeclared identifier: '" + std::string(routineName) + "'");
    Machine m(*this, *state_, context_);
    m.invoke(*it->second, {}, nullptr, senderName);
}

Variant Interpreter::callRoutine(std::string_view name, const std::vector<Variant>& args)
{
    const auto it = state_->routines.find(name);
    if (it == state_->routines.end())
        throw ExpressionError("Undeclared identifier: '" + std::string(name) + "'");
    if (args.size() > it->second->parameters.size())
        throw ExpressionError("Too many arguments for " + it->second->name);
    Machine m(*this, *state_, context_);
    return m.invoke(*it->second, args, nullptr);
}

Variant Interpreter::evaluate(const Expr& expr)
{
    try {
        Machine m(*this, *state_, context_);
        return m.eval(expr);
    } catch (const pt::Exception&) {
        if (context_.options().ignoreExprError)
            return Variant{};
        throw;
    }
}

Variant Interpreter::evaluate(std::string_view expressionText)
{
    try {
        return evaluate(parsed(expressionText));
    } catch (const SyntaxError&) {
        if (context_.options().ignoreExprError)
            return Variant{};
        throw;
    }
}

const Expr& Interpreter::parsed(std::string_view expressionText)
{
    auto it = state_->cache.find(expressionText);
    if (it == state_->cache.end())
        it = state_->cache.emplace(std::string(expressionText), parseExpression(expressionText)).first;
    return *it->second;
}

void Interpreter::bind(std::string_view name, const Variant& value)
{
    state_->bindings[std::string(name)] = value;
}

void Interpreter::unbind(std::string_view name)
{
    const auto it = state_->bindings.find(name);
    if (it != state_->bindings.end())
        state_->bindings.erase(it);
}

std::optional<Variant> Interpreter::global(std::string_view name) const
{
    const auto it = state_->globals.find(name);
    if (it == state_->globals.end())
        return std::nullopt;
    return it->second.value;
}

}  // namespace pt::engine::script
