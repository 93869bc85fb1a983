#pragma once
// Runs a template's script and evaluates its expressions. One Interpreter per
// preparation: it holds the script's globals, so a memo expression sees what the
// script's main block or an event procedure stored. Expressions given as text are
// parsed once and cached by their text.
//
// Errors: SyntaxError for text that does not parse, DivisionByZero and
// ExpressionError for faults while running, unless IgnoreDevByZero / IgnoreExprError
// of the context's options turn them into 0 / null.

#include "engine/script/ast.h"
#include "engine/script/context.h"
#include "engine/script/step_budget.h"
#include "engine/script/variant_ops.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pt::engine::script {

class Interpreter {
public:
    // Statements, loop turns, routine calls and variable evaluations draw on `budget`,
    // which may be shared with the rest of preparation; without one the interpreter
    // keeps a default budget of its own.
    // The texts it makes must fit the room `memory` leaves (null: not counted).
    Interpreter(EvalContext& context, StepBudget& budget, MemoryBudget* memory = nullptr);
    explicit Interpreter(EvalContext& context);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Parses the script and declares its globals. `language` is the template's
    // ScriptLanguage attribute ("" is PascalScript). Raises SyntaxError or
    // ExpressionError (unsupported language with code in it).
    void loadScript(std::string_view scriptText, std::string_view language = "PascalScript");
    // Runs the main begin ... end. block, if any.
    void runMain();

    bool hasRoutine(std::string_view name) const;
    // Calls an event procedure bound by an On... attribute; its first parameter
    // (usually Sender) is bound to the object named `senderName`.
    void callEvent(std::string_view routineName, std::string_view senderName);
    // Calls a routine of the script with values; answers the function result (null for
    // a procedure).
    Variant callRoutine(std::string_view name, const std::vector<Variant>& args);

    // Evaluates an expression tree or text with the script's globals visible.
    Variant evaluate(const Expr& expr);
    Variant evaluate(std::string_view expressionText);
    // Cached parse of an expression text (the tree lives as long as the interpreter).
    const Expr& parsed(std::string_view expressionText);

    // Extra names visible to expressions, such as Value while a highlight condition
    // of a memo is evaluated. Bindings shadow everything but script locals.
    void bind(std::string_view name, const Variant& value);
    void unbind(std::string_view name);

    // A script global by name (for tests and for the layout's own reads).
    std::optional<Variant> global(std::string_view name) const;

    ValueRules rules() const;
    EvalContext& context() { return context_; }
    StepBudget& budget() { return budget_; }

private:
    struct State;
    friend class Machine;
    EvalContext& context_;
    std::unique_ptr<StepBudget> ownBudget_;
    StepBudget& budget_;
    MemoryBudget* memory_ = nullptr;
    std::unique_ptr<State> state_;
};

}  // namespace pt::engine::script
