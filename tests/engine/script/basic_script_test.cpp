/*
 * Runs small BASIC-dialect scripts through the Interpreter against a FakeContext and checks the
 * named global after runMain. One test drives an event procedure, which reads a system value,
 * writes object properties and records an engine call. Another hands malformed programs to
 * parseBasicProgram and expects SyntaxError. The context's fields, properties and system values
 * are filled in before runMain and callEvent, which read them while running.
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

// Describes one script run: the source, the global read after runMain, and the Variant it must
// hold.
struct BasicCase {
    const char* name;
    const char* script;
    const char* global;
    Variant expected;
};

TEST(BasicScripts, Statements)
{
    // In the ByRef case, both Twice a and Twice(a) pass a by reference, so 4 doubles to 8 and then
    // to 16. The Do cases show that a nonzero number counts as true.
    const BasicCase cases[] = {
        {"assignment and precedence", "Dim x\nx = 2 + 3 * 4", "x", 14},
        {"comparison is '='", "Dim b\nb = 1 + 1 = 2", "b", true},
        {"concatenation", "Dim s\ns = \"Tahun \" & 2021 & \"!\"", "s", "Tahun 2021!"},
        {"quotes", "Dim s\ns = \"a \"\"b\"\"\"", "s", "a \"b\""},
        {"integer division and mod", "Dim x\nx = 17 \\ 5 * 10 + 17 Mod 5", "x",
         2},  // 17 \\ (5 * 10) + (17 Mod 5)
        {"power", "Dim x\nx = 2 ^ 10", "x", 1024.0},
        {"hex", "Dim x\nx = &HFF", "x", 255},
        {"comments", "Dim x ' a comment\nRem another\nx = 1 ' x = 2", "x", 1},
        {"continuation", "Dim x\nx = 1 + _\n    2", "x", 3},
        {"several on a line", "Dim x, y\nx = 1 : y = x + 1", "y", 2},
        {"block if",
         "Dim s\nIf 1 > 2 Then\n  s = \"a\"\nElseIf 2 > 1 Then\n  s = \"b\"\nElse\n  s = \"c\"\nEnd If", "s",
         "b"},
        {"one-line if", "Dim s\nIf False Then s = \"yes\" Else s = \"no\"", "s", "no"},
        {"for next", "Dim i, s\ns = 0\nFor i = 1 To 10\n  s = s + i\nNext", "s", 55},
        {"for step", "Dim i, s\ns = \"\"\nFor i = 10 To 1 Step -3\n  s = s & i & \" \"\nNext i", "s",
         "10 7 4 1 "},
        {"exit for", "Dim i\nFor i = 1 To 100\n  If i = 7 Then Exit For\nNext", "i", 7},
        {"while wend", "Dim i\ni = 1\nWhile i < 100\n  i = i * 3\nWend", "i", 243},
        {"do until", "Dim i\ni = 0\nDo\n  i = i + 2\nLoop Until i >= 7", "i", 8},
        {"do while", "Dim i\ni = 0\nDo While i < 5\n  i = i + 1\nLoop", "i", 5},
        // A number as the condition: Not 1 is -2, which is true too.
        {"loop while a number", "Dim n, k\nn = 3\nk = 0\nDo\n  k = k + 1\n  n = n - 1\nLoop While n", "k", 3},
        {"do until a number", "Dim k\nk = 0\nDo Until 1\n  k = k + 1\nLoop", "k", 0},
        {"loop until a number", "Dim k\nk = 0\nDo\n  k = k + 1\nLoop Until k - 2", "k", 1},
        {"select case",
         "Dim s\nSelect Case 15\n  Case 1, 2\n    s = \"small\"\n  Case 10 To 20\n    s = \"teen\"\n  Case "
         "Else\n    s = \"other\"\nEnd Select",
         "s", "teen"},
        {"select else",
         "Dim s\nSelect Case \"z\"\n  Case \"a\"\n    s = \"A\"\n  Case Else\n    s = \"none\"\nEnd Select",
         "s", "none"},
        {"function by name", "Dim r\nFunction Sq(n)\n  Sq = n * n\nEnd Function\nr = Sq(9)", "r", 81},
        {"function return",
         "Dim r\nFunction Half(n As Integer) As Double\n  Return n / 2\nEnd Function\nr = Half(5)", "r", 2.5},
        {"sub with byref", "Dim a\nSub Twice(ByRef v)\n  v = v * 2\nEnd Sub\na = 4\nTwice a\nTwice(a)", "a",
         16},
        {"data reference", "Dim s\ns = <frxDsReport1.\"nama\"> & \"!\"", "s", "Budi!"},
        {"not and or", "Dim b\nb = Not False And (True Or False)", "b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeContext context;
        // The script writes the reference as <frxDsReport1."nama">, in mixed case and with quotes,
        // yet it must find this key, which is lower-cased and has no quotes.
        context.fields["frxdsreport1.nama"] = "Budi";
        Interpreter interpreter(context);
        try {
            interpreter.loadScript(c.script, "BasicScript");
            interpreter.runMain();
            EXPECT_EQ(interpreter.global(c.global), std::optional<Variant>(c.expected));
        } catch (const pt::Exception& e) {
            ADD_FAILURE() << e.line();
        }
    }
}

TEST(BasicScripts, EventProcedureSetsProperties)
{
    FakeContext context;
    // Property keys are lower-cased object.property paths. These entries exist before the script
    // writes them.
    context.properties["memo1.font.color"] = std::int64_t(0);
    context.properties["memo1.text"] = "";
    Interpreter interpreter(context);
    interpreter.loadScript(R"(
Sub Memo1OnBeforePrint(Sender)
  If <Page#> = 1 Then
    Memo1.Font.Color = clRed
  End If
  Sender.Text = "Hal " & <Page#>
  Engine.ShowBand Child1
End Sub
)",
                           "BasicScript");
    // Page# is set before the event runs, so <Page#> = 1 takes the branch that colours the memo.
    context.system["Page#"] = std::int64_t(1);
    interpreter.runMain();
    // The second argument names the sender, so Sender.Text writes memo1.text.
    interpreter.callEvent("Memo1OnBeforePrint", "Memo1");
    // clRed resolves to 0xFF, with red in the low byte.
    EXPECT_EQ(context.properties["memo1.font.color"], Variant(0xFF));
    EXPECT_EQ(context.properties["memo1.text"], Variant("Hal 1"));
    // The engine call is recorded with a lower-cased name and its argument as written, Child1.
    EXPECT_EQ(context.calls, std::vector<std::string>{"engine.showband(Child1)"});
}

TEST(BasicScripts, SyntaxErrors)
{
    // Each program has one fault: an If with no End If, For without an upper bound, Sub closed by
    // End Function, an unterminated string, Select with no End Select, Do While closed by Loop
    // Until, and two values with no operator between them.
    const char* bad[] = {
        "If x Then\n  y = 1\n",
        "For i = 1 To\nNext",
        "Sub P\n  x = 1\nEnd Function",
        "x = \"open",
        "Select Case 1\n  Case 1\n    y = 2\n",
        "Do While 1\nLoop Until 2",
        "x = 1 2",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parseBasicProgram(text), SyntaxError);
    }
}

}  // namespace
