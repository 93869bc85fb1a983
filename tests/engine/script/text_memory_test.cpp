// Texts a script makes must fit the room the run's memory budget leaves: a text that
// does not is refused before it is made, and no script handler or ignored expression
// error turns the refusal into a value.

#include "base/memory_budget.h"
#include "engine/script/interpreter.h"
#include "fake_context.h"

#include <gtest/gtest.h>

using namespace pt::engine;
using namespace pt::engine::script;
using pt::MemoryBudget;
using pt::MemoryBudgetExceeded;
using pt::engine::script::testing::FakeContext;

namespace {

// 1 << 20 is 1,048,576. A 1,000,000-character text fits under it, and a 2,000,000-character text
// does not.
constexpr std::size_t kRoom = 1 << 20;

struct TextCase {
    const char* name;
    const char* script;
};

TEST(ScriptTextMemory, TextsPastTheRoomAreRefused)
{
    // Each case grows a text past the room by its own route. The last two wrap the growth in
    // try..except and try..finally, whose handlers must not absorb the refusal.
    const TextCase cases[] = {
        {"StringOfChar", "var s: String; begin s := StringOfChar('x', 2000000000); end."},
        {"joining doubles",
         "var s: String; i: Integer; begin s := 'x'; for i := 1 to 40 do s := s + s; end."},
        {"SetLength", "var s: String; begin SetLength(s, 2000000000); end."},
        {"Insert", "var s: String; i: Integer; begin s := 'x'; for i := 1 to 40 do Insert(s, s, 1); end."},
        {"StringReplace",
         "var s: String; i: Integer; begin s := 'xx'; "
         "for i := 1 to 40 do s := StringReplace(s, 'x', 'xxx', [rfReplaceAll]); end."},
        {"except does not catch it",
         "var s: String; begin try s := StringOfChar('x', 2000000000); except end; end."},
        {"finally runs and it goes on",
         "var s: String; begin try s := StringOfChar('x', 2000000000); finally s := ''; end; end."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Context, step budget and memory budget are made anew per case, so a charge left by one
        // script cannot decide the next.
        FakeContext context;
        StepBudget steps;
        MemoryBudget memory(kRoom);
        Interpreter interpreter(context, steps, &memory);
        interpreter.loadScript(c.script);
        // The refusal must leave runMain as MemoryBudgetExceeded, even from inside the script's
        // except block.
        EXPECT_THROW(interpreter.runMain(), MemoryBudgetExceeded);
    }
}

TEST(ScriptTextMemory, IgnoringExpressionErrorsDoesNotIgnoreIt)
{
    FakeContext context;
    // With expression errors set to be ignored, evaluate must still throw rather than return a
    // value.
    context.evalOptions.ignoreExprError = true;
    StepBudget steps;
    MemoryBudget memory(kRoom);
    Interpreter interpreter(context, steps, &memory);
    interpreter.loadScript("begin end.");
    EXPECT_THROW(interpreter.evaluate("StringOfChar('x', 2000000)"), MemoryBudgetExceeded);
}

TEST(ScriptTextMemory, TextsWithinTheRoomAreMadeAsBefore)
{
    FakeContext context;
    StepBudget steps;
    MemoryBudget memory(kRoom);
    Interpreter interpreter(context, steps, &memory);
    interpreter.loadScript("begin end.");
    EXPECT_EQ(interpreter.evaluate("Length(StringOfChar('x', 1000000))"), Variant(std::int64_t(1000000)));
    EXPECT_EQ(interpreter.evaluate("StringReplace('abab', 'a', 'xyz', [rfReplaceAll])"),
              Variant(std::string("xyzbxyzb")));
    EXPECT_EQ(interpreter.evaluate("'ab' + 'cd'"), Variant(std::string("abcd")));
    // After the evaluations finish, nothing stays charged, even though each made text was charged
    // while being built.
    EXPECT_EQ(memory.used(), 0u) << "a made text holds no charge";
    // What the charged pieces hold leaves less room.
    const pt::MemoryCharge held = memory.charge(kRoom - 1000);
    // With kRoom - 1000 held, only 1000 remains, so a 2000-character text is refused even though
    // it alone is far below kRoom.
    EXPECT_THROW(interpreter.evaluate("StringOfChar('x', 2000)"), MemoryBudgetExceeded);
}

}  // namespace
