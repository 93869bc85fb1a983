// Statements: assignment, blocks, branches, loops, with, try and exit.

#include "engine/script/machine.h"

#include "engine/script/script_error.h"

namespace pt::engine::script {

// Every statement spends budget before it runs. The Flow result tells enclosing statements how
// control left: Exit travels up to the routine, while Break and Continue are taken up by the
// nearest loop.
Flow Machine::exec(const Stmt& st)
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
    case StmtKind::While: return execWhile(st);
    case StmtKind::Repeat: return execRepeat(st);
    case StmtKind::With: return execWith(st, 0);
    case StmtKind::Exit:
        // Exit(value) stores the value as Result first; setResult ignores it outside a function.
        if (st.expr)
            setResult(eval(*st.expr));
        return Flow::Exit;
    case StmtKind::Break: return Flow::Break;
    case StmtKind::Continue: return Flow::Continue;
    case StmtKind::Try: return execTry(st);
    }
    return Flow::Normal;
}

// Stops at the first statement that does not finish normally and hands its Flow up, so a Break
// inside a nested block still reaches the loop around it.
Flow Machine::execList(const std::vector<StmtPtr>& list)
{
    for (const auto& st : list) {
        const Flow f = exec(*st);
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

// A bare member expression is first tried as a method call with no arguments, then as a property
// read whose value is thrown away. Only when the context answers neither is it an error. Other
// expressions are simply evaluated.
void Machine::execExpressionStatement(const Expr& e)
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

// Does nothing outside a function frame.
void Machine::setResult(const Variant& v)
{
    Frame& f = frame();
    if (f.routine && f.routine->isFunction)
        f.locals["Result"].value = v;
}

// The selector is evaluated once. Only the first matching branch runs, with no fall-through to
// later branches, and a branch without a body does nothing.
Flow Machine::execCase(const Stmt& st)
{
    const Variant selector = eval(*st.condition);
    for (const auto& branch : st.branches)
        if (matchesAny(selector, branch.labels))
            return branch.body ? exec(*branch.body) : Flow::Normal;
    return execList(st.elseBody);
}

// Both bounds are evaluated once, before the first turn. The counter is written through assignTo
// each turn, so it may be a local, a global or a with property. Continue ends only the current
// body; the counter still advances. Example: 3 downto 1 runs with 3, 2 and 1, while 1 to 0 runs no
// turns.
Flow Machine::execFor(const Stmt& st)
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

Flow Machine::execWhile(const Stmt& st)
{
    // Turns continue while the condition differs from conditionInverted. After each turn that
    // neither broke nor exited, elseBody runs, and only an Exit from it is passed on.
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
}

// The body always runs at least once, and the loop stops when the condition differs from
// conditionInverted, which gives 'until' its meaning.
Flow Machine::execRepeat(const Stmt& st)
{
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
}

// Resolves the targets one at a time, each with the earlier ones already in effect, so a later
// target can name a property of an earlier one. Each path stays pushed while the recursion runs
// the body.
Flow Machine::execWith(const Stmt& st, std::size_t target)
{
    if (target == st.targets.size())
        return execList(st.body);
    auto path = resolvePath(*st.targets[target]);
    if (!path)
        throw ExpressionError("'with' needs an object");
    PushGuard guard(frame().withPaths, std::move(*path));
    return execWith(st, target + 1);
}

// For finally, elseBody runs after the body on both paths, and an exception is rethrown once it is
// done. A non-Normal Flow from the finally part replaces the body's Flow. For except, only
// pt::Exception is caught, and any other exception passes through untouched.
Flow Machine::execTry(const Stmt& st)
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

}  // namespace pt::engine::script
