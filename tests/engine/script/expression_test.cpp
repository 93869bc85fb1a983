/*
 * Checks expression evaluation against a FakeContext seeded with data fields, null fields of known
 * and unknown type, report variables whose values are expression text, and system variables:
 * operator precedence, conversions, the decimal separator, null handling, built-in functions,
 * error classes and messages, engine options, aggregates and object properties. Most cases are
 * rows passed to expectTable, which evaluates each text and compares the result with the expected
 * Variant. Several tests change the shared context's options and then build a second Interpreter,
 * which is created after the change, while the fixture's interpreter was created before it.
 */
#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "engine/script/script_error.h"
#include "engine/format/date_time.h"
#include "fake_context.h"

#include <gtest/gtest.h>

using namespace pt::engine;
using namespace pt::engine::script;
using pt::engine::script::testing::FakeContext;

namespace {

// One row: expression text and the Variant it must evaluate to.
struct Case {
    const char* text;
    Variant expected;
};

class ExpressionTest : public ::testing::Test {
protected:
    FakeContext context;
    // Built from the fixture's context, which is declared first and so exists before the
    // interpreter uses it.
    Interpreter interpreter{context};

    void SetUp() override
    {
        context.fields["frxdsreport1.uraian"] = "Belanja Pegawai";
        context.fields["frxdsreport1.jumlah"] = 1500000.5;
        context.fields["frxdsreport1.kode"] = std::int64_t(52);
        // Null fields carry a field type, so the ConvertNulls cases can turn them into 0 or empty
        // text.
        context.fields["frxdsreport1.kosong"] = Variant{};
        context.fieldTypes["frxdsreport1.kosong"] = FieldType::Float;
        context.fields["frxdsreport1.catatan"] = Variant{};
        context.fieldTypes["frxdsreport1.catatan"] = FieldType::String;
        // No type entry here, which exercises a null of unknown type.
        context.fields["frxdsreport1.tanpatipe"] = Variant{};
        context.fields["frxdsreport2.tanggal"] = encodeDate(2025, 8, 17);
        // Variable values are expression text: "2021" evaluates to the number 2021, and "judul"
        // concatenates two literals.
        context.variables["tahun"] = "2021";
        context.variables["judul"] = "'Laporan ' + 'Anggaran'";
        context.variables["kosong"] = "";
        // A variable can refer to another: <ganda> is <tahun> * 2 = 4042.
        context.variables["ganda"] = "<tahun> * 2";
        // System variables are keyed with their own letter case, including the '#'.
        context.system["Page#"] = std::int64_t(3);
        context.system["TotalPages#"] = std::int64_t(7);
        context.system["Line#"] = std::int64_t(12);
    }

    void expectTable(const std::vector<Case>& cases)
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            Variant actual;
            try {
                actual = interpreter.evaluate(c.text);
            } catch (const pt::Exception& e) {
                // On an error the case is reported and skipped, so no second failure comes from
                // comparing an empty result.
                ADD_FAILURE() << e.line();
                continue;
            }
            EXPECT_EQ(actual, c.expected);
        }
    }
};

TEST_F(ExpressionTest, OperatorsFollowPascalPrecedence)
{
    // Traced: "2 * 3 mod 4" is 6 mod 4 = 2; "7 div 2 * 2" is 3 * 2 = 6; shl and shr sit at the
    // multiplying level, so "1 shl 4 + 1" is 16 + 1 = 17 and "256 shr 2 * 2" is 64 * 2 = 128; "6
    // xor 3" is binary 110 xor 011 = 101 = 5; comparisons share one level, so "1 < 2 = True" is (1
    // < 2) = True.
    expectTable({
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"10 - 4 - 3", 3},
        {"2 * 3 mod 4", 2},
        {"7 div 2 * 2", 6},
        {"-2 * 3", -6},
        {"- (2 + 3)", -5},
        {"not True or True", true},
        {"not (True or True)", false},
        {"1 < 2 = True", true},
        {"True or False and False", true},
        {"(True or False) and False", false},
        {"3 > 2 and 2 > 1", false},  // "and" binds first: 3 > (2 and 2) > 1
        {"(3 > 2) and (2 > 1)", true},
        {"1 shl 4 + 1", 17},
        {"256 shr 2 * 2", 128},
        {"6 xor 3", 5},
        {"6 and 3", 2},
        {"6 or 3", 7},
        {"1 + 2 = 3", true},
        {"2 in [1, 2, 3]", true},
        {"5 in [1..4, 6]", false},
        {"5 in [1..4, 5]", true},
        {"'b' in ['a', 'b']", true},
    });
}

TEST_F(ExpressionTest, TypesAndConversions)
{
    // div truncates toward zero, so -7 div 2 is -3, and mod takes the dividend's sign, so -7 mod 3
    // is -1. A date plus 1 is the next day, while the difference of two dates is the float 0.0.
    expectTable({
        {"7 / 2", 3.5},
        {"8 / 2", 4.0},  // "/" is always a float
        {"7 div 2", 3},
        {"-7 div 2", -3},
        {"7 mod 3", 1},
        {"-7 mod 3", -1},
        {"'12' + 3", 15},  // a number-like text adds as a number
        {"'a' + 'b'", "ab"},
        {"'1' + '2'", "12"},
        {"'it''s'", "it's"},
        {"'a'#13#10'b'", "a\r\nb"},
        {"#65#66", "AB"},
        {"#$41", "A"},
        {"$FF", 255},
        {"1.5e2", 150.0},
        {"2.5 * 2", 5.0},
        {"3 = 3.0", true},
        {"'abc' < 'abd'", true},
        {"'B' > 'a'", true},  // letters order without regard to case
        {"'a' < 'A'", true},  // then lower case first
        {"'a' = 'A'", false},
        {"'10' = 10", true},
        {"True = 'True'", true},
        {"9223372036854775807 + 1", 9223372036854775808.0},  // overflow goes to float
        {"<frxDsReport1.\"kode\"> * 2", 104},
        {"<frxDsReport2.\"tanggal\"> + 1", encodeDate(2025, 8, 18)},
        {"<frxDsReport2.\"tanggal\"> - <frxDsReport2.\"tanggal\">", 0.0},
    });
}

TEST_F(ExpressionTest, DecimalTextUsesTheRunsSeparator)
{
    // Indonesian settings: "," before decimals.
    expectTable({
        {"'2,5' * 2", 5.0},
        {"FloatToStr(2.5)", "2,5"},
        {"StrToFloat('1234,75')", 1234.75},
        {"'Total ' + FloatToStr(1.5)", "Total 1,5"},
    });
}

TEST_F(ExpressionTest, NullsFollowConvertNulls)
{
    // ConvertNulls on: a null field is its type's empty value.
    expectTable({
        {"<frxDsReport1.\"kosong\">", 0},
        {"<frxDsReport1.\"kosong\"> + 5", 5},
        {"<frxDsReport1.\"catatan\">", ""},
        {"<frxDsReport1.\"catatan\"> + 'x'", "x"},
        {"IsNull(Null)", true},
        {"Null + 1", 1},
        {"Null = Null", true},
        {"VarToStr(Null)", ""},
        {"<frxDsReport1.\"tanpatipe\"> + 2", 2},  // a null of unknown type still adds
        {"<frxDsReport1.\"tanpatipe\"> + 'x'", "x"},
    });
    // Turning ConvertNulls off here also holds for every interpreter built later from this
    // context.
    context.evalOptions.convertNulls = false;
    // Built after the option change, unlike the fixture's interpreter.
    Interpreter strict(context);
    EXPECT_EQ(strict.evaluate("<frxDsReport1.\"kosong\">"), Variant{});
    EXPECT_EQ(strict.evaluate("IsNull(<frxDsReport1.\"kosong\">)"), Variant(true));
    // Arithmetic with a null stays null, while = gives false and <> gives true.
    EXPECT_EQ(strict.evaluate("<frxDsReport1.\"kosong\"> + 5"), Variant{});
    EXPECT_EQ(strict.evaluate("<frxDsReport1.\"kosong\"> = 5"), Variant(false));
    EXPECT_EQ(strict.evaluate("<frxDsReport1.\"kosong\"> <> 5"), Variant(true));
}

TEST_F(ExpressionTest, DataReferencesAndNamesIgnoreLetterCase)
{
    // "<frxDsReport1.\"jumlah\"><0" must end the reference at its '>' so the following '<' is read
    // as less-than. <kosong> is empty text and so evaluates to null.
    expectTable({
        {"<frxDsReport1.\"uraian\">", "Belanja Pegawai"},
        {"<FRXDSREPORT1.\"URAIAN\">", "Belanja Pegawai"},
        {"frxDsReport1.\"Uraian\"", "Belanja Pegawai"},  // bare, as in memo brackets
        {"<frxDsReport1.\"jumlah\"> > 1000000", true},
        {"<frxDsReport1.\"jumlah\"><0", false},  // no blank between reference and "<"
        {"<tahun>", 2021},
        {"<TAHUN> + 1", 2022},
        {"tahun", 2021},
        {"Tahun * 1", 2021},
        {"<judul>", "Laporan Anggaran"},
        {"<ganda>", 4042},
        {"<kosong>", Variant{}},
        {"<Page#>", 3},
        {"Page#", 3},
        {"page# + 1", 4},
        {"<TotalPages#>", 7},
        {"<Page#> < <TotalPages#>", true},
        {"<Line#>", 12},
        {"LINE#", 12},
        {"INTTOSTR(<Page#>)", "3"},
        {"iif(TRUE, 'y', 'n')", "y"},
    });
}

TEST_F(ExpressionTest, BuiltInFunctions)
{
    // Copy counts from 1, treats a start of 0 as 1, and clips at the end: "Copy('Anggaran', 2, 3)"
    // takes the second to fourth letters; past the end gives empty text. Pos is 1-based and 0 when
    // absent. Round sends halves to even: 2.5 gives 2 and 3.5 gives 4. IncMonth clamps the day to
    // the last day of the shorter month, and its month count may be left out.
    expectTable({
        {"IIF(1 > 2, 'a', 'b')", "b"},
        {"IIF(True, 1, 1 div 0)", 1},  // the branch not taken is never evaluated
        {"IntToStr(42)", "42"},
        {"IntToStr(2.5)", "2"},  // variants round halves to even
        {"FloatToStr(1234567.5)", "1234567,5"},
        {"StrToInt('123')", 123},
        {"StrToInt('$1F')", 31},
        {"StrToFloat('2,25')", 2.25},
        {"DateToStr(EncodeDate(2025, 8, 17))", "17/08/2025"},
        {"TimeToStr(EncodeTime(13, 5, 9, 0))", "13:05:09"},
        {"DateTimeToStr(EncodeDate(2025, 8, 17))", "17/08/2025"},
        {"StrToDate('17/08/2025')", encodeDate(2025, 8, 17)},
        {"FormatFloat('#,##0.00', 1234567.5)", "1.234.567,50"},
        {"FormatFloat('#,##0', 1500)", "1.500"},
        {"FormatDateTime('dddd, dd mmmm yyyy', EncodeDate(2025, 8, 17))", "Minggu, 17 Agustus 2025"},
        {"FormatDateTime('ddd dd mmm yyyy', EncodeDate(2025, 8, 17))", "Min 17 Agus 2025"},
        {"Format('%2.2n', [1234567.5])", "1.234.567,50"},
        {"Format('%d-%s', [7, 'x'])", "7-x"},
        {"Format('%.1f', 2.25)", "2,3"},
        {"FormatMaskText('000-000;0;_', '123456')", "123-456"},
        {"Copy('Anggaran', 2, 3)", "ngg"},
        {"Copy('Anggaran', 0, 2)", "An"},
        {"Copy('Anggaran', 7, 10)", "an"},
        {"Copy('Anggaran', 20, 1)", ""},
        {"Copy('Anggaran', 3)", "ggaran"},
        {"Pos('ga', 'Anggaran')", 4},
        {"Pos('x', 'Anggaran')", 0},
        {"Length('Anggaran')", 8},
        {"Length('Ñandú')", 5},  // characters, not bytes
        {"Trim('  a b  ')", "a b"},
        {"TrimLeft('  a ')", "a "},
        {"TrimRight('  a ')", "  a"},
        {"UpperCase('belanja')", "BELANJA"},
        {"LowerCase('BELANJA')", "belanja"},
        {"UpperCase('привет')", "ПРИВЕТ"},
        {"NameCase('budi SANTOSO-wijaya')", "Budi Santoso-Wijaya"},
        {"StringReplace('a-b-c', '-', '+', [rfReplaceAll])", "a+b+c"},
        {"StringReplace('a-b-c', '-', '+', [])", "a+b-c"},
        {"StringReplace('aXbx', 'x', '_', [rfReplaceAll, rfIgnoreCase])", "a_b_"},
        {"ValidInt('12')", true},
        {"ValidInt('1,2')", false},
        {"ValidFloat('1,2')", true},
        {"ValidFloat('abc')", false},
        {"ValidDate('31/12/2024')", true},
        {"ValidDate('32/12/2024')", false},
        {"Round(2.5)", 2},
        {"Round(3.5)", 4},
        {"Round(-2.6)", -3},
        {"Trunc(-2.7)", -2},
        {"Int(2.7)", 2.0},
        {"Frac(2.75)", 0.75},
        {"Abs(-5)", 5},
        {"Abs(-2.5)", 2.5},
        {"Sqrt(16)", 4.0},
        {"Power(2, 10)", 1024.0},
        {"Min(3, 5)", 3},
        {"Max(3, 5)", 5},
        {"Max('a', 'b')", "b"},
        {"DayOf(EncodeDate(2025, 8, 17))", 17},
        {"MonthOf(EncodeDate(2025, 8, 17))", 8},
        {"YearOf(EncodeDate(2025, 8, 17))", 2025},
        {"DayOfWeek(EncodeDate(2025, 8, 17))", 1},  // a Sunday
        {"IncMonth(EncodeDate(2025, 1, 31), 1)", encodeDate(2025, 2, 28)},
        {"IncMonth(EncodeDate(2025, 1, 31))", encodeDate(2025, 2, 28)},
        {"Chr(65)", "A"},
        {"Ord('A')", 65},
        {"VarToStr(12)", "12"},
        {"IsNull(1)", false},
        {"Date = Date()", true},
        {"Trunc(Now) = Trunc(Date)", true},
        {"Time < 1", true},
        // the context's clock, Sunday 2025-08-17 10:30:00
        {"Now", DateTime{45886.4375}},
        {"Date", DateTime{45886}},
        {"Time", DateTime{0.4375}},
        {"Date + Time = Now", true},
        {"TimeToStr(Time)", "10:30:00"},
        {"VarToStr(Time)", "10:30:00"},
        {"FormatDateTime('yyyy-mm-dd hh:nn', Now)", "2025-08-17 10:30"},
        {"YearOf(StrToDate('17/08'))", 2025},  // a date without a year is in the run's year
    });
}

// One expected fault: the text, the class name it must report, and a piece of its message.
struct ErrorCase {
    const char* text;
    const char* className;
    const char* message;  // substring
};

TEST_F(ExpressionTest, FaultsRaiseErrorsWithTheirClass)
{
    // Division by zero with "/" reports "division" while div and mod report "Division"; the
    // substring search is case-sensitive, so both spellings are checked.
    const std::vector<ErrorCase> cases = {
        {"1 / 0", "EZeroDivide", "division by zero"},
        {"1 div 0", "EZeroDivide", "Division by zero"},
        {"5 mod 0", "EZeroDivide", "Division by zero"},
        {"'abc' * 2", "EConvertError", "Could not convert variant of type (String)"},
        {"StrToInt('x1')", "EConvertError", "'x1' is not a valid integer value"},
        {"DateToStr(1e13)", "EConvertError", "'10000000000000' is not a valid date and time"},
        {"FormatDateTime('yyyy', -1e300)", "EConvertError", "'-1E300' is not a valid date and time"},
        {"DateTimeToStr(2958466.5)", "EConvertError", "'2958466,5' is not a valid date and time"},
        {"YearOf(1e20)", "EConvertError", "'1E20' is not a valid date and time"},
        {"DayOfWeek(-1e13)", "EConvertError", "'-10000000000000' is not a valid date and time"},
        {"nosuchname + 1", "EExpressionError", "Undeclared identifier: 'nosuchname'"},
        {"<frxDsReport9.\"x\">", "EExpressionError", "frxDsReport9"},
        {"<nosuchvar>", "EExpressionError", "nosuchvar"},
        {"Copy('a')", "EExpressionError", "Wrong number of arguments"},
        {"SUM(<frxDsReport1.\"jumlah\">, MasterData1)", "EExpressionError", "SUM"},
        {"(1 + 2", "ESyntaxError", "')' expected"},
        {"1 +", "ESyntaxError", "Expression expected"},
        {"'open", "ESyntaxError", "Unterminated string"},
        {"1 2", "ESyntaxError", "Unexpected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            interpreter.evaluate(c.text);
            ADD_FAILURE() << "no error";
        } catch (const pt::Exception& e) {
            // Both the class name and the message are checked for every case.
            EXPECT_STREQ(e.className(), c.className);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(ExpressionTest, EngineOptionsSilenceFaults)
{
    // With only division faults silenced, 1 div 0 gives 0, so "10 + 1 div 0" is 10, while an
    // undeclared name still throws.
    context.evalOptions.ignoreDivByZero = true;
    Interpreter lenient(context);
    EXPECT_EQ(lenient.evaluate("1 / 0"), Variant(0));
    EXPECT_EQ(lenient.evaluate("10 + 1 div 0"), Variant(10));
    EXPECT_THROW(lenient.evaluate("nosuchname"), ExpressionError);

    // ignoreDivByZero is still on when this is set, so the silent interpreter has both options.
    context.evalOptions.ignoreExprError = true;
    Interpreter silent(context);
    EXPECT_EQ(silent.evaluate("nosuchname"), Variant{});
    // Syntax errors are silenced too and give null.
    EXPECT_EQ(silent.evaluate("(1 +"), Variant{});
    EXPECT_EQ(silent.evaluate("1 + 1"), Variant(2));
}

TEST_F(ExpressionTest, CircularVariablesAreAnErrorNotARecursion)
{
    // Each variable's text refers to the other, so evaluating either would never end without a
    // cycle check.
    context.variables["a"] = "<b> + 1";
    context.variables["b"] = "<a> + 1";
    EXPECT_THROW(interpreter.evaluate("<a>"), ExpressionError);
}

TEST_F(ExpressionTest, AggregatesAreFoundAndAnsweredByTheLayout)
{
    // The SUM is divided by the COUNT, giving two aggregate nodes in one tree.
    const Expr& e = interpreter.parsed("SUM(<frxDsReport1.\"jumlah\">, MasterData1) / COUNT(MasterData1)");
    std::vector<const Expr*> found;
    collectAggregates(e, found);
    // Found in text order: SUM first, then COUNT.
    ASSERT_EQ(found.size(), 2u);
    const AggregateInfo sum = aggregateInfo(*found[0]);
    EXPECT_EQ(sum.function, AggregateFunction::Sum);
    EXPECT_EQ(sum.band, "MasterData1");
    ASSERT_NE(sum.expression, nullptr);
    EXPECT_EQ(sum.expression->kind, ExprKind::DataField);
    const AggregateInfo count = aggregateInfo(*found[1]);
    EXPECT_EQ(count.function, AggregateFunction::Count);
    EXPECT_EQ(count.band, "MasterData1");
    // COUNT takes only a band, so it has no inner expression.
    EXPECT_EQ(count.expression, nullptr);

    // Answers are keyed by the aggregate node's address, so they must use the very nodes collected
    // from e: 3000 / 4 = 750.0.
    context.aggregates[found[0]] = 3000.0;
    context.aggregates[found[1]] = std::int64_t(4);
    EXPECT_EQ(interpreter.evaluate(e), Variant(750.0));
}

TEST(AggregateParsing, FormsAndFlags)
{
    struct AggCase {
        const char* text;
        AggregateFunction function;
        const char* band;
        int flags;
    };
    // A missing band comes back as empty text and a missing third argument as flags 0.
    const AggCase cases[] = {
        {"Sum(<ds.\"a\">)", AggregateFunction::Sum, "", 0},
        {"avg(<ds.\"a\">, GroupFooter1)", AggregateFunction::Avg, "GroupFooter1", 0},
        {"MIN(<ds.\"a\">, MasterData1, 3)", AggregateFunction::Min, "MasterData1", 3},
        {"MAX(<ds.\"a\">)", AggregateFunction::Max, "", 0},
        {"COUNT(DetailData1, 1)", AggregateFunction::Count, "DetailData1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto e = parseExpression(c.text);
        ASSERT_EQ(e->kind, ExprKind::Aggregate);
        const auto info = aggregateInfo(*e);
        EXPECT_EQ(info.function, c.function);
        EXPECT_EQ(info.band, c.band);
        EXPECT_EQ(info.flags, c.flags);
    }
    // Min and Max of two values stay ordinary functions.
    EXPECT_EQ(parseExpression("Min(1, 2)")->kind, ExprKind::Call);
    EXPECT_EQ(parseExpression("Max(<ds.\"a\">, 0)")->kind, ExprKind::Call);
}

TEST(ExpressionScan, DataFieldsAreVisible)
{
    // The collected nodes point into the tree: it must outlive them.
    const ExprPtr tree = parseExpression("IIF(<a.\"x\"> > 0, b.\"y\", 0)");
    std::vector<const Expr*> fields;
    // Both bracketed and bare references are collected, in the order they appear.
    collectDataFields(*tree, fields);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->dataset, "a");
    EXPECT_EQ(fields[1]->field, "y");
}

TEST_F(ExpressionTest, ObjectPropertiesByDottedPath)
{
    // Property keys are lower-cased dotted paths, so "MEMO1.text" finds "memo1.text".
    context.properties["memo1.font.color"] = std::int64_t(255);
    context.properties["memo1.text"] = "abc";
    EXPECT_EQ(interpreter.evaluate("Memo1.Font.Color"), Variant(255));
    EXPECT_EQ(interpreter.evaluate("MEMO1.text + 'd'"), Variant("abcd"));
    // clRed compares equal to the stored 255.
    EXPECT_EQ(interpreter.evaluate("Memo1.Font.Color = clRed"), Variant(true));
    // Read through Report.Variables, a variable gives its raw text "2021", whereas <tahun>
    // evaluates that text to the number 2021.
    EXPECT_EQ(interpreter.evaluate("Report.Variables['tahun']"), Variant("2021"));
    EXPECT_THROW(interpreter.evaluate("Memo1.NoSuchProperty"), ExpressionError);
}

TEST_F(ExpressionTest, BindingsSuchAsValue)
{
    // A bound name is visible to expressions until it is unbound; afterwards it is undeclared and
    // throws.
    interpreter.bind("Value", 5);
    EXPECT_EQ(interpreter.evaluate("Value > 3"), Variant(true));
    interpreter.unbind("Value");
    EXPECT_THROW(interpreter.evaluate("Value"), ExpressionError);
}

}  // namespace
