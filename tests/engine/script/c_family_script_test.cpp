/*
 * Runs small C++Script and JScript programs through the Interpreter and checks a named global
 * after the main block has run, then checks that an event procedure writes properties and records
 * engine calls in a FakeContext, and that parseCFamilyProgram rejects malformed text with
 * SyntaxError. Each table case gets its own FakeContext and Interpreter, so no global or field
 * leaks from one case into the next. The order per case is fixed: loadScript, then runMain, and
 * only then global or callEvent.
 */
#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "engine/script/script_error.h"
#include "fake_context.h"

#include <gtest/gtest.h>

using namespace pt::engine;
using namespace pt::engine::script;
using pt::engine::script::testing::FakeContext;

namespace {

// One table row: script text, the language name passed to loadScript, the global read back after
// runMain, and the value that global must hold.
struct CCase {
    const char* name;
    const char* language;
    const char* script;
    const char* global;
    Variant expected;
};

TEST(CFamilyScripts, Statements)
{
    // Worked values: "2 + 17 % 5 * 2" is 2 + (2 * 2) = 6; the do-while goes 10, 7, 4, 1, -2 and
    // stops once the value is not above 0; the continue case sums 0 + 1 + 3 + 4 = 8; the try-catch
    // case keeps the 'a' assigned before the division by zero throws.
    const CCase cases[] = {
        {"c++ main block", "C++Script", "int x;\n{\n  x = 2 + 3 * 4;\n}", "x", 14},
        {"c++ language line", "C++Script", "#language C++Script\nint x = 0;\n{ x = 7; }", "x", 7},
        {"js top level", "JScript", "var x = 1;\nx = x + 41;", "x", 42},
        {"comparison and logic", "JScript", "var b; b = (1 == 1) && !(2 != 2) || false;", "b", true},
        {"modulo and precedence", "JScript", "var x; x = 2 + 17 % 5 * 2;", "x", 6},
        {"strings", "JScript", "var s; s = \"a\\tb\" + 'c\\'d';", "s", "a\tbc'd"},
        {"if else", "C++Script", "int x; { if (x > 0) x = 1; else { x = 2; } }", "x", 2},
        {"for loop", "C++Script", "int s; { int i; s = 0; for (i = 1; i <= 10; i++) s += i; }", "s", 55},
        {"for with declaration", "JScript",
         "var s = 0; for (var i = 0; i < 5; i++) { if (i == 2) continue; s += i; }", "s", 8},
        {"while and break", "JScript", "var i = 0; while (true) { i++; if (i >= 4) break; }", "i", 4},
        {"do while", "JScript", "var i = 10; do { i -= 3; } while (i > 0);", "i", -2},
        {"do while a number", "C++Script", "int n, k; { n = 3; k = 0; do { k++; n--; } while (n); }", "k", 3},
        {"switch", "JScript",
         "var s; switch (3) { case 1: s = 'one'; break; case 2: case 3: s = 'two or three'; break; default: "
         "s = 'other'; }",
         "s", "two or three"},
        {"switch default", "C++Script",
         "string s; { switch (9) { case 1: s = 'one'; break; default: s = 'other'; } }", "s", "other"},
        {"functions", "C++Script", "int r;\nint Sq(int v) { return v * v; }\n{ r = Sq(6) + Sq(2); }", "r",
         40},
        {"js function", "JScript", "function Add(a, b) { return a + b; }\nvar r = Add(2, 3);", "r", 5},
        {"ternary", "JScript", "var r = 5 > 3 ? 'yes' : 'no';", "r", "yes"},
        {"try catch", "JScript",
         "var s = ''; try { s = 'a'; s = IntToStr(1 / 0); } catch (e) { s = s + 'caught'; }", "s", "acaught"},
        {"try finally", "JScript", "var s = ''; try { s = 'a'; } finally { s = s + 'f'; }", "s", "af"},
        {"data reference", "C++Script", "string s; { s = <frxDsReport1.\"nama\"> + '!'; }", "s", "Budi!"},
        {"comments", "JScript", "var x = 1; /* x = 2; */ // x = 3;\n", "x", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeContext context;
        // Field keys are the lower-cased "dataset.field", while the data reference case writes
        // them in mixed case, so the lookup must ignore letter case.
        context.fields["frxdsreport1.nama"] = "Budi";
        Interpreter interpreter(context);
        // A thrown error is reported with its line and the loop goes on, so one broken case does
        // not hide the rest.
        try {
            interpreter.loadScript(c.script, c.language);
            interpreter.runMain();
            EXPECT_EQ(interpreter.global(c.global), std::optional<Variant>(c.expected));
        } catch (const pt::Exception& e) {
            ADD_FAILURE() << e.line();
        }
    }
}

TEST(CFamilyScripts, EventProcedureSetsProperties)
{
    FakeContext context;
    // Properties are seeded under lower-case dotted paths so the test can read back what the event
    // procedure assigns.
    context.properties["memo1.font.color"] = std::int64_t(0);
    context.properties["memo1.visible"] = true;
    context.fields["frxdsreport1.jumlah"] = -1.0;
    Interpreter interpreter(context);
    interpreter.loadScript(R"(
void Memo1OnBeforePrint(TfrxComponent Sender)
{
  if (<frxDsReport1."jumlah"> < 0)
    Memo1.Font.Color = clRed;
  TfrxMemoView(Sender).Visible = false;
  Engine.ShowBand(Child1);
}
{
}
)",
                           "C++Script");
    // The script's trailing empty block is its main block; it runs before the event so that
    // loading and main-block setup are complete.
    interpreter.runMain();
    // The second argument is the object passed as Sender, which the procedure casts and hides.
    interpreter.callEvent("Memo1OnBeforePrint", "Memo1");
    // The field is -1, so the if branch runs and clRed must arrive as 0xFF.
    EXPECT_EQ(context.properties["memo1.font.color"], Variant(0xFF));
    EXPECT_EQ(context.properties["memo1.visible"], Variant(false));
    // Engine calls are recorded as the lower-cased dotted name followed by the argument text as
    // written.
    EXPECT_EQ(context.calls, std::vector<std::string>{"engine.showband(Child1)"});
}

TEST(CFamilyScripts, SyntaxErrors)
{
    // Each text breaks one rule: a missing operand, an unclosed parameter list, an if without its
    // '(', an unterminated string, a statement in a switch before any case, and a try with neither
    // catch nor finally.
    const char* bad[] = {
        "{ x = ; }",   "int F( { }", "{ if x > 0) y = 1; }", "var s = \"open;", "{ switch (1) { x = 1; } }",
        "{ try { } }",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Only the parser runs here, so no context or interpreter is needed.
        EXPECT_THROW(parseCFamilyProgram(text), SyntaxError);
    }
}

}  // namespace
