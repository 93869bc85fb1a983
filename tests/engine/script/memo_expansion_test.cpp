/*
 * Checks how values become display text under Indonesian conventions and how memo text with
 * embedded expressions is expanded. formatDisplayValue is tested on its own against a
 * FakeContext's settings. The memo tests first split the text at its delimiters with compileMemo;
 * expandMemo then evaluates each expression through an Interpreter bound to the same context and
 * formats the result. Data, variables and aggregate results that a memo refers to must be in the
 * context before expansion. matchHighlight is checked last, including that Value is unbound once
 * it returns.
 */
#include "engine/script/memo_expansion.h"

#include "engine/format/date_time.h"
#include "engine/script/interpreter.h"
#include "engine/script/script_error.h"
#include "fake_context.h"

#include <gtest/gtest.h>

using namespace pt::engine;
using namespace pt::engine::script;
using pt::engine::script::testing::FakeContext;

namespace {

// Empty separators leave the settings' own in force: numeric("#,##0.00", "", " ") keeps the comma
// for decimals and uses a space for thousands, which gives 1 234 567,50.
DisplayFormat numeric(const char* formatStr, const char* decimal = "", const char* thousand = "")
{
    return DisplayFormat{DisplayKind::Numeric, formatStr, decimal, thousand};
}

struct FormatCase {
    Variant value;
    DisplayFormat format;
    bool hideZeros;
    const char* expected;
};

TEST(FormatDisplayValue, IndonesianSettings)
{
    FakeContext context;  // Indonesian conventions applied
    // Halves round up rather than to even: under %2.0n, 2.5 gives 3 and 12.5 gives 13. A Boolean
    // format lists the false text first, and an integer 0 counts as false.
    const FormatCase cases[] = {
        {1234567.5, numeric("%2.2n"), false, "1.234.567,50"},
        {1234567.5, numeric("#,##0.00"), false, "1.234.567,50"},
        {std::int64_t(1500), numeric("#,##0"), false, "1.500"},
        {std::int64_t(1500), numeric("%2.2n"), false, "1.500,00"},  // integers take float formats
        {2.5, numeric("%2.0n"), false, " 3"},                       // width 2 pads on the left
        {12.5, numeric("%2.0n"), false, "13"},
        {1234.5, numeric("%2.2f"), false, "1234,50"},
        {std::int64_t(42), numeric("%d"), false, "42"},
        {41.6, numeric("%d"), false, "42"},
        {"1234,5", numeric("%2.2n"), false, "1.234,50"},                 // text that reads as a number
        {"n/a", numeric("%2.2n"), false, "n/a"},                         // text that does not shows as it is
        {1234567.5, numeric("%2.2n", ".", ","), false, "1,234,567.50"},  // the format's own separators
        {1234567.5, numeric("#,##0.00", "", " "), false, "1 234 567,50"},
        {std::int64_t(0), numeric("%2.2n"), true, ""},
        {0.0, numeric("%2.2n"), false, "0,00"},
        {std::int64_t(0), DisplayFormat{}, true, ""},
        {std::int64_t(0), DisplayFormat{}, false, "0"},
        {"0", DisplayFormat{}, true, "0"},  // HideZeros hides numbers only
        {1234567.5, DisplayFormat{}, false, "1234567,5"},
        {Variant{}, numeric("%2.2n"), false, ""},
        {encodeDate(2025, 8, 17), DisplayFormat{DisplayKind::DateTime, "dddd, dd mmmm yyyy"}, false,
         "Minggu, 17 Agustus 2025"},
        {encodeDate(2025, 8, 17), DisplayFormat{DisplayKind::DateTime, "ddd dd mmm yyyy"}, false,
         "Min 17 Agus 2025"},
        {encodeDate(2025, 5, 1), DisplayFormat{DisplayKind::DateTime, "d mmm yyyy"}, false, "1 Mei 2025"},
        {encodeDate(2025, 8, 17), DisplayFormat{}, false, "17/08/2025"},  // the short date format stays
        {true, DisplayFormat{DisplayKind::Boolean, "Tidak,Ya"}, false, "Ya"},
        {false, DisplayFormat{DisplayKind::Boolean, "Tidak,Ya"}, false, "Tidak"},
        {std::int64_t(0), DisplayFormat{DisplayKind::Boolean, "Tidak,Ya"}, false, "Tidak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatDisplayValue(c.value, c.format, context.settings, context.clock, c.hideZeros),
                  c.expected);
    }
}

class MemoTest : public ::testing::Test {
protected:
    FakeContext context;
    Interpreter interpreter{context};

    void SetUp() override
    {
        // Keys are written in lower case because the fields map is case-sensitive; the memo text
        // may still write frxDsReport1."jumlah".
        context.fields["frxdsreport1.uraian"] = "Belanja";
        context.fields["frxdsreport1.jumlah"] = 1234567.5;
        context.fields["frxdsreport1.nol"] = std::int64_t(0);
        context.variables["tahun"] = "2021";
        // Page# and TotalPages# are answered as system variables, not as report variables.
        context.system["Page#"] = std::int64_t(2);
        context.system["TotalPages#"] = std::int64_t(5);
    }

    // Compiles and expands in one step and keeps only the text. The delimiters give the opening
    // and closing marks separated by a comma, so [,] means [ and ].
    std::string expand(std::string_view text, const MemoFormatting& formatting = {},
                       std::string_view delimiters = "[,]")
    {
        return expandMemo(compileMemo(text, delimiters), formatting, interpreter).text;
    }
};

TEST_F(MemoTest, ExpressionsAreReplacedInPlace)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Text without a complete pair of delimiters is copied unchanged, and so is an empty pair [].
    // A ] inside a quoted string does not close the expression, and brackets inside an expression
    // may nest.
    const Case cases[] = {
        {"Tahun Anggaran [tahun]", "Tahun Anggaran 2021"},
        {"[<tahun>]", "2021"},
        {"[frxDsReport1.\"uraian\"]: [<frxDsReport1.\"jumlah\">]", "Belanja: 1234567,5"},
        {"Halaman [Page#] dari [TotalPages#]", "Halaman 2 dari 5"},
        {"[IIF(<frxDsReport1.\"jumlah\"> > 0, 'plus', 'minus')]", "plus"},
        {"['a]b' + 'c']", "a]bc"},                // a closing bracket inside a string
        {"[Report.Variables['tahun']]", "2021"},  // brackets nest
        {"[IIF(2 in [1,2], 'ya', 'tidak')]", "ya"},
        {"no expressions", "no expressions"},
        {"open [ without close", "open [ without close"},
        {"[]", "[]"},
        {"Baris 1\r\nBaris [1+1]", "Baris 1\r\nBaris 2"},
        {"[<frxDsReport1.\"jumlah\"> #n%2.2n] Rp", "1.234.567,50 Rp"},  // inline format
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(expand(c.text), c.expected);
    }
}

TEST_F(MemoTest, OtherDelimiters)
{
    // With <%,%> as delimiters, square brackets stay plain text.
    EXPECT_EQ(expand("Tahun <%tahun%> [tahun]", {}, "<%,%>"), "Tahun 2021 [tahun]");
}

TEST_F(MemoTest, DisplayFormatAndFormatsCollection)
{
    MemoFormatting formatting;
    formatting.format = numeric("%2.2n");
    EXPECT_EQ(expand("Jumlah: [<frxDsReport1.\"jumlah\">]", formatting), "Jumlah: 1.234.567,50");

    // One Formats entry per expression; the memo's format serves those beyond the list.
    formatting.formats = {numeric("#,##0"), DisplayFormat{}};
    // The first expression takes #,##0 and rounds to 1.234.568. The second takes the empty format
    // and shows 1234567,5 as the settings write it. The third lies beyond the two-entry list and
    // falls back to the memo's %2.2n.
    EXPECT_EQ(
        expand("[<frxDsReport1.\"jumlah\">] | [<frxDsReport1.\"jumlah\">] | [<frxDsReport1.\"jumlah\">]",
               formatting),
        "1.234.568 | 1234567,5 | 1.234.567,50");

    MemoFormatting hide;
    hide.hideZeros = true;
    hide.format = numeric("%2.2n");
    // With hideZeros set, an integer zero yields empty text even though a numeric format is given.
    EXPECT_EQ(expand("[<frxDsReport1.\"nol\">]", hide), "");
}

TEST_F(MemoTest, ValueIsTheLastExpression)
{
    // value holds the raw result of the last expression, here the Float 1234567.5 rather than its
    // text; a memo without expressions gives Null.
    const auto result = expandMemo(compileMemo("[1] and [<frxDsReport1.\"jumlah\">]"), {}, interpreter);
    EXPECT_EQ(result.value, Variant(1234567.5));
    EXPECT_EQ(expandMemo(compileMemo("plain"), {}, interpreter).value, Variant{});
}

TEST_F(MemoTest, CompiledMemoExposesItsAggregates)
{
    const CompiledMemo memo = compileMemo("Total: [SUM(<frxDsReport1.\"jumlah\">, MasterData1)]");
    ASSERT_EQ(memo.expressionCount(), 1u);
    std::vector<const Expr*> aggregates;
    // collectAggregates gathers the aggregate nodes of each expression part; their addresses are
    // the keys that FakeContext::aggregates answers by.
    for (const auto& part : memo.parts)
        if (part.expr)
            collectAggregates(*part.expr, aggregates);
    ASSERT_EQ(aggregates.size(), 1u);
    context.aggregates[aggregates[0]] = 99.5;
    MemoFormatting formatting;
    formatting.format = numeric("%2.2n");
    // The text shows 99,50, so SUM's value comes from the context rather than from the current
    // row's field.
    EXPECT_EQ(expandMemo(memo, formatting, interpreter).text, "Total: 99,50");
}

TEST_F(MemoTest, FaultyExpressionRaisesUnlessIgnored)
{
    // Syntax errors surface at compileMemo, while run-time errors such as a division by zero
    // surface only at expandMemo.
    EXPECT_THROW(compileMemo("[1 +]"), SyntaxError);
    const CompiledMemo memo = compileMemo("x[1 div 0]y");
    EXPECT_THROW(expandMemo(memo, {}, interpreter), DivisionByZero);
    context.evalOptions.ignoreDivByZero = true;
    // A second Interpreter is built after the option is changed; with ignoreDivByZero set, the
    // division yields 0 and the memo reads x0y.
    Interpreter lenient(context);
    EXPECT_EQ(expandMemo(memo, {}, lenient).text, "x0y");
}

TEST_F(MemoTest, HighlightConditionsSeeValue)
{
    const std::vector<std::string> conditions = {"", "Value < 0", "value = 0",
                                                 "<frxDsReport1.\"uraian\"> = 'Belanja'"};
    // The empty first condition never matches, so -5 picks index 1. 0 picks index 2, with value
    // written in lower case. 7 falls through to the data-field test at index 3. When nothing
    // matches, the result is nullopt.
    EXPECT_EQ(matchHighlight(conditions, -5, interpreter), std::optional<std::size_t>(1));
    EXPECT_EQ(matchHighlight(conditions, 0, interpreter), std::optional<std::size_t>(2));
    EXPECT_EQ(matchHighlight(conditions, 7, interpreter), std::optional<std::size_t>(3));
    EXPECT_EQ(matchHighlight({"Value > 100"}, 7, interpreter), std::nullopt);
    // Value is unbound afterwards.
    EXPECT_THROW(interpreter.evaluate("Value"), ExpressionError);
}

}  // namespace
