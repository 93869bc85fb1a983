#pragma once
// Evaluates expressions and runs statements over an interpreter's state; one per call
// from outside, so it can cache the context's options and rules. Its work is spread
// over four files: expressions (machine_expressions.cpp), names, paths and assignment
// (machine_names.cpp), calls of routines, methods and built-ins (machine_calls.cpp) and
// statements (machine_statements.cpp).

#include "engine/script/builtins.h"
#include "engine/script/interpreter.h"
#include "engine/script/interpreter_state.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pt::engine::script {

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

class Machine final : public CallSite {
public:
    Machine(Interpreter& owner, Interpreter::State& state, EvalContext& context)
        : owner_(owner),
          s_(state),
          ctx_(context),
          budget_(owner.budget()),
          rules_(owner.rules()),
          options_(context.options())
    {
    }

    // ---- expressions ----
    Variant eval(const Expr& e);
    // A report variable's stored value: an expression text is evaluated in turn.
    Variant evaluateVariableValue(std::string_view name, const Variant& stored);

    // ---- statements ----
    Flow exec(const Stmt& st);
    Flow execList(const std::vector<StmtPtr>& list);

    // ---- calls ----
    // Runs a routine with argument values; `outArgs` receives the parameters' final
    // values (var parameters), `senderName` binds an event's first parameter.
    Variant invoke(const Routine& routine, std::vector<Variant> args, std::vector<Variant>* outArgs,
                   std::string_view senderName = {});

    // ---- what built-ins on argument nodes use ----
    const ValueRules& rules() const override { return rules_; }
    Variant evaluate(const Expr& argument) override { return eval(argument); }
    void assign(const Expr& target, const Variant& value) override { assignTo(target, value); }
    Variant evaluateText(std::string_view expressionText) override;
    bool isObjectName(std::string_view name) override;

private:
    Interpreter& owner_;
    Interpreter::State& s_;
    EvalContext& ctx_;
    StepBudget& budget_;
    ValueRules rules_;
    EvalOptions options_;

    Frame& frame() { return s_.frames.back(); }

    // expressions
    Variant evalDataField(const std::string& dataset, const std::string& field);
    Variant evalVariableRef(const std::string& name);
    Variant evalSystemVariable(const std::string& name);
    bool matchesAny(const Variant& value, const std::vector<ExprPtr>& valuesOrRanges);
    Variant evalSetMask(const Expr& e);
    Variant evalBinary(const Expr& e);
    Variant evalAggregate(const Expr& e);
    Variant evalMember(const Expr& e);
    Variant evalIndex(const Expr& e);
    std::vector<Variant> evalArgs(const std::vector<ExprPtr>& args);

    // names, paths and assignment
    Slot* findLocal(std::string_view name);
    Slot* findGlobal(std::string_view name);
    Slot* findVariable(std::string_view name);
    const Routine* findRoutine(std::string_view name) const;
    Variant evalIdentifier(const Expr& e);
    std::optional<ObjectPath> resolvePath(const Expr& e);
    Variant getPath(const ObjectPath& path);
    void assignTo(const Expr& target, const Variant& value);
    [[noreturn]] static void undeclared(std::string_view name);

    // calls
    Variant evalCall(const Expr& e);
    Variant callRoutine(const Routine& r, const std::vector<ExprPtr>& argExprs);

    // statements
    void execExpressionStatement(const Expr& e);
    void setResult(const Variant& v);
    Flow execCase(const Stmt& st);
    Flow execFor(const Stmt& st);
    Flow execWhile(const Stmt& st);
    Flow execRepeat(const Stmt& st);
    Flow execWith(const Stmt& st, std::size_t target);
    Flow execTry(const Stmt& st);
};

// Report.Variables['x'], which reads and writes a report variable.
bool isReportVariables(const ObjectPath& path);
// A path as a message shows it: Memo1.Font.Color, Report.Variables[].
std::string describe(const ObjectPath& path);

}  // namespace pt::engine::script
