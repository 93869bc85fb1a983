// What memos show: variables, scripts and events, repeated values, highlights, and what
// an error in an expression does to the preparation.

#include "layout_helpers.h"

#include "engine/layout/view_renderer.h"

#include <gtest/gtest.h>

namespace pt::engine::layout::testing {
namespace {

// Groups x, x and y with v at 5, 20 and 1; the fixture's events and highlights read these values.
std::shared_ptr<MemoryDataset> displayRows()
{
    return table({{"g", FieldType::String}, {"v", FieldType::Integer}},
                 {{Variant("x"), Variant(5)}, {Variant("x"), Variant(20)}, {Variant("y"), Variant(1)}});
}

TEST(Evaluation, VariablesScriptsEventsAndDisplayRules)
{
    Outcome out =
        prepareFixture("display.fr3", {{"frxDsReport1", displayRows()}}, {{"tahun", "2021", false}});
    // When the preparation fails, only the first error line is shown.
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    // The dialog page never prints.
    ASSERT_EQ(out.report.pages.size(), 1u);
    // The run's tahun replaces the template's TAHUN and reads as a number.
    EXPECT_EQ(textsNamed(out.report, "Year"), (std::vector<std::string>{"2021 2022"}));
    // The main block ran once before the report, the band's event before every row.
    EXPECT_EQ(textsNamed(out.report, "Counter"), (std::vector<std::string>{"101", "102", "103"}));
    // The event hides Flag on the row whose v is 1.
    EXPECT_EQ(textsNamed(out.report, "Flag"), (std::vector<std::string>{"big", "big"}));
    // The middle row repeats the group value "x" above it and shows empty.
    EXPECT_EQ(textsNamed(out.report, "Group"), (std::vector<std::string>{"x", "", "y"}));
    EXPECT_TRUE(textsNamed(out.report, "Hidden").empty());
    EXPECT_TRUE(textsNamed(out.report, "NotPrinted").empty());

    // A numeric display keeps its number and format for spreadsheets.
    auto money = itemsNamed(out.report.pages[0], "Money");
    ASSERT_EQ(money.size(), 3u);
    // money[1] is the row with v = 20. Its text is formatted, while number and numberFormat keep
    // the raw value for spreadsheets.
    EXPECT_EQ(textOf(*money[1]), "20.00");
    EXPECT_EQ(money[1]->as<TextContent>().number, std::optional<double>(20));
    EXPECT_EQ(money[1]->as<TextContent>().numberFormat, "#,##0.00");

    auto amounts = itemsNamed(out.report.pages[0], "Amount");
    ASSERT_EQ(amounts.size(), 3u);
    const Color red = Color::rgb(255, 0, 0), yellow = Color::rgb(255, 255, 0), black = Color::rgb(0, 0, 0);
    // Only the row with v = 20 is highlighted, red on yellow. The rows with 5 and 1 keep black
    // text, and the first of them has no fill.
    EXPECT_EQ(amounts[0]->as<TextContent>().font.color, black);
    EXPECT_TRUE(amounts[0]->fill.isNone());
    EXPECT_EQ(amounts[1]->as<TextContent>().font.color, red);
    EXPECT_EQ(amounts[1]->fill, yellow);
    EXPECT_EQ(amounts[2]->as<TextContent>().font.color, black);
}

// Scripts walk and question the data sources by the names a template uses, also through
// a data band's DataSet.
TEST(Evaluation, ScriptsUseDataSourceMethods)
{
    auto rows = table({{"kode", FieldType::Integer}, {"catatan", FieldType::String}},
                      {{Variant(7), Variant()}, {Variant(8), Variant("ada")}});
    auto names =
        table({{"nama", FieldType::String}}, {{Variant("Ani")}, {Variant("Budi")}, {Variant("Citra")}});
    // A data source with a field but no rows, for the template's checks on empty data.
    auto none = table({{"x", FieldType::Integer}}, {});
    Outcome out = prepareFixture("dataset_methods.fr3",
                                 {{"frxDsReport1", rows}, {"frxDsReport2", names}, {"frxDsReport3", none}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    EXPECT_EQ(textsNamed(out.report, "Names"), (std::vector<std::string>{"Ani;Budi;Citra; 3"}));
    EXPECT_EQ(textsNamed(out.report, "Empty"), (std::vector<std::string>{"kosong ada"}));
    EXPECT_EQ(textsNamed(out.report, "Rows"), (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(textsNamed(out.report, "Field"), (std::vector<std::string>{"7/8", "8/9"}));
    EXPECT_EQ(textsNamed(out.report, "Null"), (std::vector<std::string>{"True", "False"}));
}

TEST(Evaluation, EmptyVariableReadsAsNull)
{
    // An empty value for tahun makes the variable null, per the test's name.
    Outcome out = prepareFixture("display.fr3", {{"frxDsReport1", displayRows()}}, {{"tahun", "", false}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    // Null shows as nothing and, with ConvertNulls, adds as 0.
    EXPECT_EQ(textsNamed(out.report, "Year"), (std::vector<std::string>{" 1"}));
}

TEST(Evaluation, ExpressionErrorStopsPreparationAfterThePagesBuilt)
{
    struct Case {
        bool ignoreDivByZero;
        std::size_t pages;
        std::size_t rows;
        bool succeeded;
    };
    const std::vector<Case> cases{{false, 2, 34, false}, {true, 2, 50, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ignoreDivByZero);
        ErrorSink loadErrors;
        model::Report report = model::loadReportFromFile(fixturePath("list.fr3"), loadErrors);
        report.findView("ItemLine")->memo()->text = "[10 div (35 - <Line#>)]";
        // The option name is used as it stands.
        report.engineOptions.ignoreDevByZero = c.ignoreDivByZero;
        std::vector<std::vector<Variant>> rows;
        for (int i = 1; i <= 50; ++i)
            rows.push_back({Variant("Item " + std::to_string(i))});
        Outcome out =
            prepareReportFrom(report, {{"frxDsReport1", table({{"name", FieldType::String}}, rows)}});
        EXPECT_EQ(out.report.pages.size(), c.pages);
        EXPECT_EQ(textsNamed(out.report, "ItemName").size(), c.rows);
        // endDocCalls is 1 only for the run that completes; a stopped run never ends the document.
        EXPECT_EQ(out.endDocCalls, c.succeeded ? 1 : 0);
        if (c.succeeded) {
            EXPECT_TRUE(out.errors.empty());
        } else {
            ASSERT_EQ(out.errors.lines().size(), 1u);
            // rfind with position 0 checks that the single error line starts with "ItemLine: ",
            // the name of the view whose expression failed.
            EXPECT_EQ(out.errors.lines()[0].rfind("ItemLine: ", 0), 0u) << out.errors.lines()[0];
        }
    }
}

TEST(Evaluation, PrintIfEmptyDecidesWhetherEmptyDataMakesAPage)
{
    for (bool printIfEmpty : {true, false}) {
        SCOPED_TRACE(printIfEmpty);
        ErrorSink loadErrors;
        model::Report report = model::loadReportFromFile(fixturePath("list.fr3"), loadErrors);
        report.engineOptions.printIfEmpty = printIfEmpty;
        // An empty data source with the list fixture: printIfEmpty alone decides whether a page is
        // built.
        Outcome out = prepareReportFrom(report, {{"frxDsReport1", table({{"name", FieldType::String}}, {})}});
        EXPECT_TRUE(out.errors.empty());
        if (printIfEmpty) {
            ASSERT_EQ(out.report.pages.size(), 1u);
            // The page holds only the header, numbered page 1, and no item rows.
            EXPECT_EQ(textsNamed(out.report, "HeaderText"), (std::vector<std::string>{"Items, page 1"}));
            EXPECT_TRUE(textsNamed(out.report, "ItemName").empty());
        } else {
            EXPECT_TRUE(out.report.pages.empty());
        }
    }
}

}  // namespace
}  // namespace pt::engine::layout::testing
