// Scripts that never end stop when the preparation budget is spent, whatever the
// script does to catch errors.

#include "engine/script/interpreter.h"
#include "engine/script/script_error.h"
#include "fake_context.h"

#include <gtest/gtest.h>

using namespace pt::engine;
using namespace pt::engine::script;
using pt::engine::script::testing::FakeContext;

namespace {

// Small enough that each endless script below spends it quickly.
constexpr std::uint64_t kSmallBudget = 100'000;

struct EndlessCase {
    const char* name;
    const char* language;
    const char* script;
};

TEST(StepBudget, EndlessScriptsStopWhenTheBudgetIsSpent)
{
    // The cases cover loop forms of all four script languages, a loop hidden in a procedure, loops
    // wrapped in try blocks whose except would catch ordinary faults, and a recursion that doubles
    // its calls at each level; none of them may get past the limit.
    const EndlessCase cases[] = {
        {"empty while", "PascalScript", "begin while true do ; end."},
        {"while with an empty block", "PascalScript", "begin while True do begin end; end."},
        {"for to a billion", "PascalScript", "var i: Integer; begin for i := 0 to 1000000000 do ; end."},
        {"for down from a billion", "PascalScript",
         "var i: Integer; begin for i := 1000000000 downto 0 do ; end."},
        {"empty repeat", "PascalScript", "begin repeat until false; end."},
        {"repeat with a body", "PascalScript", "var x: Integer; begin repeat x := x + 1 until false; end."},
        {"loop in a procedure", "PascalScript", "procedure P; begin while true do ; end; begin P; end."},
        {"except swallows every fault", "PascalScript",
         "var x: Integer; begin while true do try x := 1 div 0; except end; end."},
        {"loop inside try except", "PascalScript", "begin try while true do ; except end; end."},
        {"loop inside try finally", "PascalScript",
         "var x: Integer; begin try while true do ; finally x := 1; end; end."},
        {"doubling recursion", "PascalScript",
         "function F(n: Integer): Integer; begin if n = 0 then Result := 1 else Result := F(n - 1) + F(n - "
         "1); end;"
         " begin F(60); end."},
        {"c++ for ever", "C++Script", "{ for (;;) ; }"},
        {"c++ while", "C++Script", "int x; { while (true) { x++; } }"},
        {"c++ do while", "C++Script", "{ do { } while (1); }"},
        {"jscript while", "JScript", "while (true) {}"},
        {"basic do loop", "BasicScript", "Do\nLoop"},
        {"basic while wend", "BasicScript", "While True\nWend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh context and budget for each case, so one case's spending cannot stop the next.
        FakeContext context;
        StepBudget budget(kSmallBudget);
        Interpreter interpreter(context, budget);
        interpreter.loadScript(c.script, c.language);
        EXPECT_THROW(interpreter.runMain(), PreparationLimitExceeded);
        // The budget stops exactly at its limit, so used() equals it rather than going beyond.
        EXPECT_EQ(budget.used(), kSmallBudget);
        // Spent for good: the next statement stops at once.
        EXPECT_THROW(budget.spend(), PreparationLimitExceeded);
    }
}

TEST(StepBudget, IgnoringExpressionErrorsDoesNotIgnoreTheBudget)
{
    FakeContext context;
    // Even with ignoreExprError set, the limit still propagates out of evaluate and callRoutine.
    context.evalOptions.ignoreExprError = true;
    StepBudget budget(kSmallBudget);
    Interpreter interpreter(context, budget);
    interpreter.loadScript("function Spin: Integer; begin while true do ; end; begin end.");
    EXPECT_THROW(interpreter.evaluate("Spin"), PreparationLimitExceeded);
    EXPECT_THROW(interpreter.callRoutine("Spin", {}), PreparationLimitExceeded);
}

TEST(StepBudget, VariablesThatDoubleEachOtherAreCounted)
{
    // v1 uses v0 twice, v2 uses v1 twice, ...: 2^30 evaluations without a statement.
    FakeContext context;
    // Report variables hold expression text that is evaluated when read, so each <vN> costs two
    // reads of <vN-1>. The budget must count those evaluations, since no statement runs.
    context.variables["v0"] = std::string("1");
    for (int i = 1; i <= 30; ++i)
        context.variables["v" + std::to_string(i)] =
            std::string("<v" + std::to_string(i - 1) + "> + <v" + std::to_string(i - 1) + ">");
    StepBudget budget(kSmallBudget);
    Interpreter interpreter(context, budget);
    EXPECT_THROW(interpreter.evaluate("<v30>"), PreparationLimitExceeded);
}

TEST(StepBudget, FiniteScriptsRunToTheEndAndSpendWhatTheyUse)
{
    FakeContext context;
    StepBudget budget(kSmallBudget);
    Interpreter interpreter(context, budget);
    // s ends as 1 + 2 + ... + 1000 = 500500.
    interpreter.loadScript("var i, s: Integer; begin s := 0; for i := 1 to 1000 do s := s + i; end.");
    interpreter.runMain();
    EXPECT_EQ(interpreter.global("s"), Variant(std::int64_t(500500)));
    // A turn and a statement for each of the thousand turns, and a few statements more.
    EXPECT_GE(budget.used(), 2000u);
    EXPECT_LT(budget.used(), 2100u);
}

}  // namespace
