/*
 * Checks sheetNumberFormat, which maps a DisplayFormat to a spreadsheet number code under the
 * Indonesian conventions. In the printf-style specifiers, 'n' adds digit grouping, 'f' and 'd' do
 * not, 'e' gives scientific notation and 'm' prefixes the quoted currency symbol. Picture formats
 * keep their digit characters and quote the rest. An empty result stands for the sheet's General
 * format, and the Text and DateTime kinds give it in these cases.
 */
#include "engine/format/sheet_number_format.h"

#include "../indonesian_conventions.h"

#include <gtest/gtest.h>

namespace pt::engine {
namespace {

TEST(SheetNumberFormat, DisplayFormatsBecomeSheetCodes)
{
    FormatSettings settings;
    testing::applyIndonesianConventions(settings);
    struct Case {
        DisplayKind kind;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {DisplayKind::Numeric, "%2.2n", "#,##0.00"},
        {DisplayKind::Numeric, "%2.0n", "#,##0"},
        {DisplayKind::Numeric, "%n", "#,##0.00"},
        {DisplayKind::Numeric, "%2.2f", "0.00"},
        {DisplayKind::Numeric, "%d", "0"},
        {DisplayKind::Numeric, "%.3e", "0.00E+000"},
        {DisplayKind::Numeric, "%2.2m", "\"Rp. \"#,##0.00"},
        {DisplayKind::Numeric, "%m", "\"Rp. \"#,##0"},  // Indonesian amounts: no decimals
        {DisplayKind::Numeric, "R$ %2.2n", "\"R$ \"#,##0.00"},
        {DisplayKind::Numeric, "%g", ""},  // no fixed form: General
        {DisplayKind::Numeric, "#,##0.00", "#,##0.00"},
        {DisplayKind::Numeric, "#,##0;(#,##0);'-'", "#,##0;\"(\"#,##0\")\";\"-\""},
        {DisplayKind::Numeric, "0.00E+00", "0.00E+00"},
        {DisplayKind::Numeric, "#%", "#\"%\""},  // the picture's % is text, not x100
        {DisplayKind::Numeric, "Rp #,##0", "\"Rp \"#,##0"},
        {DisplayKind::Numeric, "", ""},
        {DisplayKind::Text, "%2.2n", ""},
        {DisplayKind::DateTime, "dd.mm.yyyy", ""},
    };
    for (const auto& c : cases) {
        DisplayFormat f;
        f.kind = c.kind;
        f.formatStr = c.format;
        EXPECT_EQ(sheetNumberFormat(f, settings), c.expected) << c.format;
    }
}

TEST(SheetNumberFormat, CurrencyFollowsTheSymbolPlacement)
{
    FormatSettings settings;
    settings.currencyString = "kr";
    settings.currencyDecimals = 2;
    // The expected codes show currencyFormat 0..3 putting the symbol before, after, before with a
    // blank and after with a blank; currencyDecimals supplies the two decimals.
    DisplayFormat f{DisplayKind::Numeric, "%m", "", ""};
    const char* expected[] = {"\"kr\"#,##0.00", "#,##0.00\"kr\"", "\"kr \"#,##0.00", "#,##0.00\" kr\""};
    for (int placement = 0; placement < 4; ++placement) {
        settings.currencyFormat = placement;
        EXPECT_EQ(sheetNumberFormat(f, settings), expected[placement]);
    }
}

}  // namespace
}  // namespace pt::engine
