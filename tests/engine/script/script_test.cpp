/*
 * Runs Pascal-like report scripts through an Interpreter over a FakeContext and checks the
 * globals, object properties, variables and method calls they leave behind. loadScript comes
 * first: it parses the script and may throw a syntax error. runMain then executes the main block.
 * Only after that are global, callRoutine, callEvent and evaluate used, and these see the script's
 * routines and globals. Faults are checked by the exception's class name and message, syntax
 * errors also by line and column. The last tests feed the parsers very deep, very long and
 * truncated text and expect either success or a SyntaxError.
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

// One script, the global to read once its main block has run, and the value that global should
// hold.
struct ScriptCase {
    const char* name;
    const char* script;
    const char* global;  // the global read after the main block
    Variant expected;
};

class ScriptTest : public ::testing::Test {
protected:
    FakeContext context;
    Interpreter interpreter{context};

    // A global that does not exist fails the expectation and yields Null, so the comparison that
    // follows also fails and names the case.
    Variant runAndRead(const char* script, const char* global)
    {
        interpreter.loadScript(script);
        interpreter.runMain();
        auto v = interpreter.global(global);
        EXPECT_TRUE(v.has_value()) << global;
        return v.value_or(Variant{});
    }
};

TEST_F(ScriptTest, Statements)
{
    // Worked values: the while loop goes 0, 1, 3, 7, 15, 31, 63, 127 and stops once past 100;
    // repeat goes 10, 7, 4, 1, -2; break sums 1+2+3 = 6; continue sums only the odd numbers, 1+3+5
    // = 9; exit adds F(5) = 5 to F(0) = -1, giving 4. Delete(s, 1, 2) turns Anggaran into ggaran,
    // and Insert('XY', s, 2) makes it gXYgaran. The short-circuit case would divide by zero if the
    // right side of and were evaluated.
    const ScriptCase cases[] = {
        {"assignment", "var x: Integer; begin x := 2 + 3 end.", "x", 5},
        {"typed defaults", "var s: String; d: Double; b: Boolean; begin end.", "s", ""},
        {"initialised global", "var n: Integer = 25; begin end.", "n", 25},
        {"if else", "var x: Integer; begin if 1 > 2 then x := 1 else x := 2; end.", "x", 2},
        {"nested if binds else to inner",
         "var x: Integer; begin x := 0; if True then if False then x := 1 else x := 2; end.", "x", 2},
        {"for to", "var i, s: Integer; begin s := 0; for i := 1 to 10 do s := s + i; end.", "s", 55},
        {"for downto", "var i: Integer; s: String; begin for i := 3 downto 1 do s := s + IntToStr(i); end.",
         "s", "321"},
        {"for empty range", "var i, s: Integer; begin s := 7; for i := 5 to 1 do s := 0; end.", "s", 7},
        {"while", "var i: Integer; begin i := 0; while i < 100 do i := i * 2 + 1; end.", "i", 127},
        {"repeat", "var i: Integer; begin i := 10; repeat i := i - 3 until i < 0; end.", "i", -2},
        {"break",
         "var i, s: Integer; begin s := 0; for i := 1 to 10 do begin if i = 4 then break; s := s + i; end; "
         "end.",
         "s", 6},
        {"continue",
         "var i, s: Integer; begin s := 0; for i := 1 to 6 do begin if i mod 2 = 0 then continue; s := s + "
         "i; end; end.",
         "s", 9},
        {"case",
         "var k: Integer; s: String; begin k := 3; case k of 1: s := 'one'; 2, 3: s := 'two or three'; else "
         "s := 'other'; end; end.",
         "s", "two or three"},
        {"case range and else",
         "var s: String; begin case 15 of 1..9: s := 'digit'; 10..99: s := 'tens' end; end.", "s", "tens"},
        {"case else",
         "var s: String; begin case 'z' of 'a': s := 'A'; else s := 'none'; s := s + '!' end; end.", "s",
         "none!"},
        {"function",
         "var r: Integer; function Sq(x: Integer): Integer; begin Result := x * x; end; begin r := Sq(7); "
         "end.",
         "r", 49},
        {"function name as result",
         "var r: String; function Hi(n: String): String; begin Hi := 'Hi ' + n; end; begin r := Hi('Budi'); "
         "end.",
         "r", "Hi Budi"},
        {"recursion",
         "var r: Integer; function F(n: Integer): Integer; begin if n <= 1 then Result := 1 else Result := n "
         "* F(n - 1); end; begin r := F(10); end.",
         "r", 3628800},
        {"exit with value",
         "var r: Integer; function F(n: Integer): Integer; begin Result := 1; if n > 0 then Exit(n); Result "
         ":= -1; end; begin r := F(5) + F(0); end.",
         "r", 4},
        {"var parameter",
         "var a: Integer; procedure Twice(var v: Integer); begin v := v * 2; end; begin a := 21; Twice(a); "
         "end.",
         "a", 42},
        {"value parameter is a copy",
         "var a: Integer; procedure P(v: Integer); begin v := 0; end; begin a := 5; P(a); end.", "a", 5},
        {"locals shadow globals",
         "var x: Integer; procedure P; var x: Integer; begin x := 9; end; begin x := 1; P; end.", "x", 1},
        {"procedure without parentheses",
         "var n: Integer; procedure Bump; begin n := n + 1; end; begin n := 0; Bump; Bump(); end.", "n", 2},
        {"inc dec", "var a, b: Integer; begin a := 1; Inc(a); Inc(a, 10); b := 5; Dec(b); end.", "a", 12},
        {"delete insert", "var s: String; begin s := 'Anggaran'; Delete(s, 1, 2); Insert('XY', s, 2); end.",
         "s", "gXYgaran"},
        {"setlength", "var s: String; begin s := 'abc'#13#10; SetLength(s, Length(s) - 2); end.", "s", "abc"},
        {"string index", "var s, c: String; begin s := 'abc'; c := s[2]; s[1] := 'X'; s := s + c; end.", "s",
         "Xbcb"},
        {"decodedate",
         "var y, m, d: Integer; begin DecodeDate(EncodeDate(2024, 2, 29), y, m, d); y := y * 10000 + m * 100 "
         "+ d; end.",
         "y", 20240229},
        {"const section", "const Rate = 11; var x: Integer; begin x := Rate * 2; end.", "x", 22},
        {"try except",
         "var s: String; begin try s := 'a'; s := IntToStr(1 div 0); s := 'b'; except s := s + 'caught'; "
         "end; end.",
         "s", "acaught"},
        {"try except on",
         "var s: String; begin try StrToInt('x'); except on E: Exception do s := 'handled'; end; end.", "s",
         "handled"},
        {"try finally", "var s: String; begin try s := 'a'; finally s := s + 'f'; end; end.", "s", "af"},
        {"comments", "var x: Integer; { block } (* old style *) begin // line\n x := 1; { x := 2; } end.",
         "x", 1},
        {"case insensitive", "VAR Total: INTEGER; BEGIN total := 3; TOTAL := Total + 1 END.", "total", 4},
        {"nested routine",
         "var r: Integer; function Outer(n: Integer): Integer; function Inner(k: Integer): Integer; begin "
         "Result := k + 1; end; begin Result := Inner(n) * 2; end; begin r := Outer(4); end.",
         "r", 10},
        {"no main block statements", "var x: Integer = 3; begin end.", "x", 3},
        {"short-circuit and",
         "var ok: Boolean; x: Integer; begin x := 0; ok := (x <> 0) and (10 div x > 1); end.", "ok", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A pt::Exception from one script is turned into a failure, so the remaining cases still
        // run.
        try {
            EXPECT_EQ(runAndRead(c.script, c.global), c.expected);
        } catch (const pt::Exception& e) {
            ADD_FAILURE() << e.line();
        }
    }
}

// A function of the kind budget templates carry: an amount in Indonesian words.
constexpr const char* kTerbilang = R"(
var
  Hasil: String;

function Satuan(n: Integer): String;
begin
  case n of
    0: Result := '';
    1: Result := 'satu';
    2: Result := 'dua';
    3: Result := 'tiga';
    4: Result := 'empat';
    5: Result := 'lima';
    6: Result := 'enam';
    7: Result := 'tujuh';
    8: Result := 'delapan';
    9: Result := 'sembilan';
    10: Result := 'sepuluh';
    11: Result := 'sebelas';
  end;
end;

function Terbilang(n: Integer): String;
begin
  if n < 12 then
    Result := Satuan(n)
  else if n < 20 then
    Result := Satuan(n - 10) + ' belas'
  else if n < 100 then
    Result := Trim(Satuan(n div 10) + ' puluh ' + Satuan(n mod 10))
  else if n < 200 then
    Result := Trim('seratus ' + Terbilang(n - 100))
  else if n < 1000 then
    Result := Trim(Satuan(n div 100) + ' ratus ' + Terbilang(n mod 100))
  else if n < 2000 then
    Result := Trim('seribu ' + Terbilang(n - 1000))
  else if n < 1000000 then
    Result := Trim(Terbilang(n div 1000) + ' ribu ' + Terbilang(n mod 1000))
  else
    Result := Trim(Terbilang(n div 1000000) + ' juta ' + Terbilang(n mod 1000000));
end;

begin
  Hasil := Terbilang(<frxDsReport1."jumlah">);
end.
)";

TEST_F(ScriptTest, RealisticHelperFunction)
{
    context.fields["frxdsreport1.jumlah"] = std::int64_t(1250715);
    interpreter.loadScript(kTerbilang);
    interpreter.runMain();
    // Trace: 1250715 splits into Terbilang(1) = satu, then juta, then Terbilang(250715). That in
    // turn splits into Terbilang(250) = dua ratus lima puluh, then ribu, then Terbilang(715) =
    // tujuh ratus lima belas. Trim drops the trailing space when a remainder is empty, as in lima
    // puluh for 50.
    EXPECT_EQ(interpreter.global("Hasil"),
              Variant("satu juta dua ratus lima puluh ribu tujuh ratus lima belas"));
    // callRoutine runs a script function directly: 2021 gives dua ribu followed by Terbilang(21) =
    // dua puluh satu.
    EXPECT_EQ(interpreter.callRoutine("Terbilang", {std::int64_t(2021)}), Variant("dua ribu dua puluh satu"));
    // Memo expressions see the script's functions and globals.
    EXPECT_EQ(interpreter.evaluate("UpperCase(Terbilang(11))"), Variant("SEBELAS"));
    EXPECT_EQ(interpreter.evaluate("Length(Hasil) > 10"), Variant(true));
}

TEST_F(ScriptTest, EventProceduresSetObjectProperties)
{
    // Every property the script writes is seeded first, because FakeContext::setProperty refuses
    // keys it does not hold. The data field is negative so that the clRed branch runs.
    context.properties["memo1.visible"] = true;
    context.properties["memo1.font.color"] = std::int64_t(0);
    context.properties["memo1.font.style"] = std::int64_t(0);
    context.properties["memo1.text"] = "";
    context.properties["memo2.text"] = "";
    context.properties["masterdata1.height"] = 20.0;
    context.fields["frxdsreport1.jumlah"] = -5.0;
    interpreter.loadScript(R"(
var Count: Integer;

procedure Memo1OnBeforePrint(Sender: TfrxComponent);
begin
  Inc(Count);
  if <frxDsReport1."jumlah"> < 0 then
    Memo1.Font.Color := clRed
  else
    Memo1.Font.Color := clBlack;
  TfrxMemoView(Sender).Text := 'n=' + IntToStr(Count);
  Memo1.Font.Style := [fsBold, fsItalic];
end;

procedure Hide(Sender: TfrxComponent);
begin
  with Sender do
    Visible := False;
  with Memo2, MasterData1 do
  begin
    Height := 0;
    Text := 'w';
  end;
end;

procedure Bands(Sender: TfrxComponent);
var i: Integer;
begin
  for i := 1 to 2 do
    Engine.ShowBand(Child1);
  Engine.NewPage;
  Memo1.Lines.Add('x');
end;

begin
  Count := 0;
end.
)",
                           "PascalScript");
    interpreter.runMain();
    // The routine is found under a lower-case name, so routine lookup ignores case.
    ASSERT_TRUE(interpreter.hasRoutine("memo1onbeforeprint"));
    // The second argument names the Sender object. Two calls leave Count at 2 and the text at n=2.
    interpreter.callEvent("Memo1OnBeforePrint", "Memo1");
    interpreter.callEvent("Memo1OnBeforePrint", "Memo1");
    EXPECT_EQ(context.properties["memo1.font.color"], Variant(0xFF));
    EXPECT_EQ(context.properties["memo1.text"], Variant("n=2"));
    EXPECT_EQ(context.properties["memo1.font.style"], Variant(3));
    EXPECT_EQ(interpreter.global("Count"), Variant(2));

    // with Sender reaches Memo1. In with Memo2, MasterData1, each assignment lands on the object
    // whose key was seeded: Height on MasterData1 and Text on Memo2.
    interpreter.callEvent("Hide", "Memo1");
    EXPECT_EQ(context.properties["memo1.visible"], Variant(false));
    EXPECT_EQ(context.properties["masterdata1.height"], Variant(0));
    EXPECT_EQ(context.properties["memo2.text"], Variant("w"));  // Memo2 has Text, MasterData1 has not

    // Only the three method names that FakeContext::callMethod accepts stay in calls. Child1 is
    // expected to arrive as the string argument Child1, and Engine.NewPage, called without
    // parentheses, is logged with empty ones.
    interpreter.callEvent("Bands", "Child1");
    const std::vector<std::string> expected = {"engine.showband(Child1)", "engine.showband(Child1)",
                                               "engine.newpage()", "memo1.lines.add(x)"};
    EXPECT_EQ(context.calls, expected);
}

TEST_F(ScriptTest, ReportVariablesFromScript)
{
    // Each doubled quote inside the Pascal string stands for one quote, so the assigned text
    // begins with 'Realisasi ' in quotes.
    interpreter.loadScript(R"(
begin
  Report.Variables['judul'] := '''Realisasi ''' + ' + IntToStr(<tahun>)';
end.)");
    context.variables["tahun"] = "2021";
    interpreter.runMain();
    // The variable holds the expression text itself. Reading <judul> evaluates that text, and
    // <tahun> inside it resolves to 2021, which gives Realisasi 2021.
    EXPECT_EQ(context.variables["judul"], Variant("'Realisasi ' + IntToStr(<tahun>)"));
    EXPECT_EQ(interpreter.evaluate("<judul>"), Variant("Realisasi 2021"));
}

struct FaultCase {
    const char* name;
    const char* script;
    const char* className;
    const char* message;
};

TEST_F(ScriptTest, FaultsAtLoadAndRun)
{
    // Syntax cases fail at loadScript and the rest during runMain. The unknown-property case fails
    // because memo1.nothing is not among the context's seeded properties, and runaway recursion is
    // expected to end in a Stack overflow error.
    const FaultCase cases[] = {
        {"missing end", "begin x := 1;", "ESyntaxError", "'end' expected"},
        {"missing then", "begin if 1 = 1 x := 1; end.", "ESyntaxError", "'then' expected"},
        {"missing semicolon", "var x: Integer; begin x := 1 x := 2 end.", "ESyntaxError", "';' expected"},
        {"undeclared", "begin y := 1; end.", "EExpressionError", "Undeclared identifier: 'y'"},
        {"unknown function", "begin NoSuch(1); end.", "EExpressionError", "Undeclared identifier: 'NoSuch'"},
        {"division", "var x: Integer; begin x := 1 div 0; end.", "EZeroDivide", "Division by zero"},
        {"unknown property", "begin Memo1.Nothing := 1; end.", "EExpressionError", "Memo1.Nothing"},
        {"runaway recursion", "procedure P; begin P; end; begin P; end.", "EExpressionError",
         "Stack overflow"},
        {"raise", "begin raise Exception.Create('stop'); end.", "EExpressionError", ""},
        {"date beyond the calendar", "var s: String; begin s := DateToStr(1e13); end.", "EConvertError",
         "'10000000000000' is not a valid date and time"},
        {"time of a huge number", "var s: String; begin s := FormatDateTime('hh:nn', 1e300); end.",
         "EConvertError", "'1E300' is not a valid date and time"},
        {"months beyond the years", "var d: TDateTime; begin d := IncMonth(Date, 2147483647); end.",
         "EConvertError", "Invalid argument to date encode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // A fresh Interpreter for each case keeps one script's routines and globals out of the
            // next, while all cases share the one context.
            Interpreter fresh(context);
            fresh.loadScript(c.script);
            fresh.runMain();
            // Reached only when neither loading nor running threw.
            ADD_FAILURE() << "no error";
        } catch (const pt::Exception& e) {
            EXPECT_STREQ(e.className(), c.className) << e.what();
            // The message need only contain the expected fragment, so other text around it is
            // allowed.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(ScriptTest, SyntaxErrorsCarryTheirPosition)
{
    try {
        parseProgram("begin\n  x := ;\nend.");
        FAIL() << "no error";
    } catch (const SyntaxError& e) {
        EXPECT_EQ(e.sourceLine(), 2);
        EXPECT_EQ(e.sourceColumn(), 8);
    }
}

TEST_F(ScriptTest, OtherLanguages)
{
    // An empty name means Pascal, and language names compare ignoring case.
    EXPECT_EQ(scriptLanguageFromName(""), ScriptLanguage::Pascal);
    EXPECT_EQ(scriptLanguageFromName("pascalscript"), ScriptLanguage::Pascal);
    EXPECT_EQ(scriptLanguageFromName("C++Script"), ScriptLanguage::Cpp);
    EXPECT_EQ(scriptLanguageFromName("BasicScript"), ScriptLanguage::Basic);
    EXPECT_EQ(scriptLanguageFromName("JScript"), ScriptLanguage::JScript);
    // An empty skeleton loads; a language we do not know is a clear error.
    EXPECT_NO_THROW(interpreter.loadScript("{\r\n\r\n}", "C++Script"));
    EXPECT_NO_THROW(interpreter.loadScript("", "BasicScript"));
    EXPECT_EQ(scriptLanguageFromName("VBScript"), ScriptLanguage::Unknown);
    try {
        // An unknown language is rejected at loadScript with an ExpressionError, and the
        // interpreter stays usable for expressions afterwards.
        interpreter.loadScript("x = 1", "VBScript");
        FAIL() << "no error";
    } catch (const ExpressionError& e) {
        EXPECT_STREQ(e.what(), "Script language \"VBScript\" is not supported");
    }
    // Expressions still evaluate after a rejected script.
    EXPECT_EQ(interpreter.evaluate("1 + 1"), Variant(2));
}

}  // namespace

namespace {

TEST(HostileText, DeepOrLongTextIsAnErrorNotACrash)
{
    // Each of these inputs is 100000 levels deep or long and must end in a SyntaxError rather than
    // a crash, while 50 levels of parentheses remain accepted.
    EXPECT_THROW(parseExpression(std::string(100000, '(') + "1"), SyntaxError);
    EXPECT_THROW(parseExpression(std::string(100000, '-') + "1"), SyntaxError);
    std::string chain = "1";
    for (int i = 0; i < 100000; ++i)
        chain += "+1";
    // A flat chain of 100000 additions is rejected too, not only deep nesting.
    EXPECT_THROW(parseExpression(chain), SyntaxError);
    std::string blocks;
    for (int i = 0; i < 100000; ++i)
        blocks += "begin ";
    EXPECT_THROW(parseProgram(blocks), SyntaxError);
    // Honest nesting still parses.
    EXPECT_NO_THROW(parseExpression(std::string(50, '(') + "1" + std::string(50, ')')));
}

TEST(HostileText, TruncatedScriptsFailCleanly)
{
    const std::string script = R"(var x: Integer;
function F(a: Integer; var b: String): Integer;
begin
  case a of 1..3: b := 'x'#13; else b := '' end;
  try Result := a div 2 finally b := b + ' ' end;
  with Memo1 do begin Text := <ds."f"> + [1, 2]; end;
end;
begin x := F(1, 'y'); end.)";
    EXPECT_NO_THROW(parseProgram(script));
    // Every prefix of the valid script, from the empty string up to one character short, must
    // either parse or throw SyntaxError; any other exception escapes the loop and fails the test.
    for (std::size_t cut = 0; cut < script.size(); ++cut) {
        try {
            parseProgram(script.substr(0, cut));
        } catch (const SyntaxError&) {
        }
    }
}

}  // namespace
