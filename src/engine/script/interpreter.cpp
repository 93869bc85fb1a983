// The interpreter's outside: loading a script, running its main block and events, and
// evaluating expressions with IgnoreExprError applied. The work itself is the Machine's.

#include "engine/script/interpreter.h"

#include "base/strings.h"
#include "engine/script/declared_types.h"
#include "engine/script/interpreter_state.h"
#include "engine/script/machine.h"
#include "engine/script/parser.h"
#include "engine/script/script_error.h"

#include <map>

namespace pt::engine::script {

// The step budget and memory budget are the caller's and must outlive the interpreter.
Interpreter::Interpreter(EvalContext& context, StepBudget& budget, MemoryBudget* memory)
    : context_(context), budget_(budget), memory_(memory), state_(std::make_unique<State>())
{
}

// Owns its step budget; budget_ binds to *ownBudget_, which therefore has to be declared before
// budget_ so that it exists when bound.
Interpreter::Interpreter(EvalContext& context)
    : context_(context),
      ownBudget_(std::make_unique<StepBudget>()),
      budget_(*ownBudget_),
      state_(std::make_unique<State>())
{
}

Interpreter::~Interpreter() = default;

ValueRules Interpreter::rules() const
{
    // Built afresh on each call, so the format settings, the ConvertNulls option and the clock
    // reading are those the context gives at that moment.
    return ValueRules{&context_.formatSettings(), context_.options().convertNulls, context_.now(), memory_};
}

namespace {

void registerRoutines(std::map<std::string, const Routine*, LessIgnoreCase>& table,
                      const std::vector<std::unique_ptr<Routine>>& routines)
{
    for (const auto& r : routines) {
        // Nested routines go into the same flat table, depth first; a later routine with an equal
        // name (in any letter case) replaces the earlier entry.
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
    // Replacing the state drops the previous program, globals, constants, bindings and
    // parsed-expression cache, even when the new text is empty or its language is rejected.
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
    // Constants are evaluated before globals, each in declaration order, so a global's initial
    // value can use any constant.
    for (const auto& c : state_->program.constants)
        state_->constants[c.name] = m.eval(*c.initialValue);
    // A global without an initial value starts with its type's default; the slot's second field
    // records whether the type holds report objects.
    for (const auto& g : state_->program.globals)
        state_->globals[g.name] = Slot{g.initialValue ? m.eval(*g.initialValue) : defaultForType(g.typeName),
                                       isObjectType(g.typeName)};
}

void Interpreter::runMain()
{
    if (!state_->program.main)
        return;
    Machine m(*this, *state_, context_);
    m.exec(*state_->program.main);
}

bool Interpreter::hasRoutine(std::string_view name) const { return state_->routines.contains(name); }

void Interpreter::callEvent(std::string_view routineName, std::string_view senderName)
{
    const auto it = state_->routines.find(routineName);
    if (it == state_->routines.end())
        throw ExpressionError("Undeclared identifier: '" + std::string(routineName) + "'");
    Machine m(*this, *state_, context_);
    // An event gets no arguments, only the sender's name.
    m.invoke(*it->second, {}, nullptr, senderName);
}

Variant Interpreter::callRoutine(std::string_view name, const std::vector<Variant>& args)
{
    const auto it = state_->routines.find(name);
    if (it == state_->routines.end())
        throw ExpressionError("Undeclared identifier: '" + std::string(name) + "'");
    // Fewer arguments than parameters are allowed; only a surplus is an error.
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
        // Any pt::Exception raised while evaluating becomes null under IgnoreExprError; otherwise
        // it is rethrown unchanged.
        if (context_.options().ignoreExprError)
            return Variant{};
        throw;
    }
}

Variant Interpreter::evaluate(std::string_view expressionText)
{
    try {
        // parsed() runs outside the inner evaluate's try, so a SyntaxError from it is handled by
        // the catch here.
        return evaluate(parsed(expressionText));
    } catch (const SyntaxError&) {
        if (context_.options().ignoreExprError)
            return Variant{};
        throw;
    }
}

const Expr& Interpreter::parsed(std::string_view expressionText)
{
    // Each distinct text is parsed once and reused from the state's cache until loadScript
    // replaces the state.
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
    // Unbinding a name that is not bound does nothing.
    const auto it = state_->bindings.find(name);
    if (it != state_->bindings.end())
        state_->bindings.erase(it);
}

std::optional<Variant> Interpreter::global(std::string_view name) const
{
    const auto it = state_->globals.find(name);
    if (it == state_->globals.end())
        return std::nullopt;
    // Only the value is returned, not whether the variable holds an object.
    return it->second.value;
}

}  // namespace pt::engine::script
