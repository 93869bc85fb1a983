// Preparation always ends: templates that would run for ever or fill memory stop with
// an error line, and the pages built so far stay for the export.

#include "layout_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace pt::engine::layout {
namespace {

using namespace testing;

// A small step budget, so runaway templates stop within a fraction of a second; passed to
// prepareReportFrom as its limit.
constexpr std::uint64_t kSmallBudget = 20'000;

// Loads list.fr3 afresh for each use, so changes made by one case never reach another. It uses
// EXPECT because ASSERT cannot be used in a function that returns a value.
model::Report listTemplate()
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("list.fr3"), loadErrors);
    EXPECT_TRUE(loadErrors.empty());
    return report;
}

// Searches all pages in order and returns the first band with that name; throwing on a miss makes
// gtest fail the test instead of returning a bad reference.
model::Band& bandNamed(model::Report& report, const std::string& name)
{
    for (auto& page : report.pages)
        for (auto& band : page->bands)
            if (band->name == name)
                return *band;
    throw std::runtime_error("no band " + name);
}

model::View& viewNamed(model::Report& report, const std::string& name)
{
    for (auto& page : report.pages)
        for (auto& band : page->bands)
            for (auto& view : band->views)
                if (view->name == name)
                    return *view;
    throw std::runtime_error("no view " + name);
}

std::shared_ptr<MemoryDataset> names(std::vector<std::string> values)
{
    std::vector<std::vector<Variant>> rows;
    for (auto& v : values)
        rows.push_back({Variant(std::move(v))});
    return table({{"name", FieldType::String}}, std::move(rows));
}

// True only when the budget stop is the single error line, and that line names this exact budget,
// so any other error also fails the check.
bool stoppedByBudget(const Outcome& out, std::uint64_t budget)
{
    return out.errors.lines().size() == 1 &&
           out.errors.lines()[0].find("Preparation stopped after " + std::to_string(budget) + " steps") !=
               std::string::npos;
}

// With its dataset cleared, the band repeats rowCount times; Line# numbers each repeat, so the
// first row reads "Row 1".
TEST(PreparationBounds, ABandRepeatedABillionTimesStopsWithTheRowsSoFar)
{
    model::Report report = listTemplate();
    model::Band& band = bandNamed(report, "MasterData1");
    band.dataSet.clear();
    band.dataSetName.clear();
    band.rowCount = 1'000'000'000;
    viewNamed(report, "ItemName").memo()->text = "Row [Line#]";

    // An empty dataset is still registered so that lookup of "frxDsReport1" raises no error of its
    // own.
    const Outcome out = prepareReportFrom(report, {{"frxDsReport1", names({})}}, {}, kSmallBudget);
    EXPECT_TRUE(stoppedByBudget(out, kSmallBudget)) << ::testing::PrintToString(out.errors.lines());
    // A stopped run never reaches the end of the document, yet the pages it built stay in the
    // report.
    EXPECT_EQ(out.endDocCalls, 0);
    ASSERT_FALSE(out.report.pages.empty());
    const auto rows = textsNamed(out.report, "ItemName");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "Row 1");
    // Each printed row costs at least one step, so fewer rows than steps can have been laid out.
    EXPECT_LT(rows.size(), kSmallBudget);
}

TEST(PreparationBounds, ScriptsThatNeverEndStopWithAnErrorLine)
{
    struct Case {
        const char* name;
        const char* script;
        std::function<void(model::Report&)> bind;
    };
    // Each case puts the endless loop in a different place: the main block, a report event, a
    // memo's print event, and an expression.
    const Case cases[] = {
        {"main block", "begin while true do ; end.", [](model::Report&) {}},
        {"start of the report",
         "procedure Start(Sender: TfrxComponent); begin repeat until false; end; begin end.",
         [](model::Report& r) { r.events["OnStartReport"] = "Start"; }},
        {"before a memo prints",
         "procedure Spin(Sender: TfrxComponent); var i: Integer; begin for i := 0 to 1000000000 do ; end; "
         "begin end.",
         [](model::Report& r) { viewNamed(r, "ItemName").events["OnBeforePrint"] = "Spin"; }},
        {"a function in a memo under IgnoreExprError",
         "function Spin: Integer; begin try while true do ; except end; end; begin end.",
         [](model::Report& r) {
             // IgnoreExprError, together with the script's own try/except, would swallow ordinary
             // errors; the budget stop must still end the run.
             r.engineOptions.ignoreExprError = true;
             viewNamed(r, "ItemName").memo()->text = "[Spin]";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::Report report = listTemplate();
        report.scriptText = c.script;
        c.bind(report);
        const Outcome out =
            prepareReportFrom(report, {{"frxDsReport1", names({"a", "b"})}}, {}, kSmallBudget);
        EXPECT_TRUE(stoppedByBudget(out, kSmallBudget)) << ::testing::PrintToString(out.errors.lines());
        EXPECT_EQ(out.endDocCalls, 0);
    }
}

TEST(PreparationBounds, AListingSpendsAboutAStepARowAndLine)
{
    // 3,000 rows of two memos on some 90 pages: rows and lines take 9,000 steps, pages
    // 90,000. At this rate a million rows spend some 33 million.
    std::vector<std::string> values;
    for (int i = 0; i < 3000; ++i)
        values.push_back("Item " + std::to_string(i));
    // The 120,000 budget is above the 99,000 steps the comment estimates, so the full listing
    // completes.
    const Outcome out = prepareReportFrom(listTemplate(), {{"frxDsReport1", names(values)}}, {}, 120'000);
    EXPECT_TRUE(out.errors.empty()) << ::testing::PrintToString(out.errors.lines());
    EXPECT_EQ(out.endDocCalls, 1);
    EXPECT_EQ(textsNamed(out.report, "ItemName").size(), 3000u);
}

TEST(PreparationBounds, TheRowsOfTheDataAddToTheBudget)
{
    std::vector<std::string> values;
    for (int i = 0; i < 3000; ++i)
        values.push_back("Item " + std::to_string(i));
    const Outcome alone =
        prepareReportFrom(listTemplate(), {{"frxDsReport1", names(values)}}, {}, kSmallBudget);
    EXPECT_TRUE(stoppedByBudget(alone, kSmallBudget)) << ::testing::PrintToString(alone.errors.lines());

    // forDataRows raises the budget by the number of rows; the same data that stopped at
    // kSmallBudget must now finish.
    const std::uint64_t grown = script::StepBudget::forDataRows(values.size(), kSmallBudget);
    const Outcome out = prepareReportFrom(listTemplate(), {{"frxDsReport1", names(values)}}, {}, grown);
    EXPECT_TRUE(out.errors.empty()) << ::testing::PrintToString(out.errors.lines());
    EXPECT_EQ(textsNamed(out.report, "ItemName").size(), 3000u);
}

TEST(PreparationBounds, AMemoTextOverOneMebibyteIsAnError)
{
    const std::size_t limit = 1024 * 1024;
    {
        const Outcome out =
            prepareReportFrom(listTemplate(), {{"frxDsReport1", names({std::string(limit + 1, 'x')})}});
        ASSERT_EQ(out.errors.lines().size(), 1u);
        // The message gives both the text's size and the limit in bytes: limit + 1 = 1,048,577.
        EXPECT_EQ(out.errors.lines()[0],
                  "ItemName: The text has 1048577 bytes, more than the 1048576 bytes a memo may show");
        EXPECT_EQ(out.endDocCalls, 0);
    }
    {
        // Long texts below the bound lay out whole.
        std::string text;
        // Repeats the phrase until the text reaches 100,000 bytes, well below the bound.
        while (text.size() < 100'000)
            text += "lorem ipsum dolor sit amet ";
        const Outcome out = prepareReportFrom(listTemplate(), {{"frxDsReport1", names({text})}});
        EXPECT_TRUE(out.errors.empty()) << ::testing::PrintToString(out.errors.lines());
        const auto shown = textsNamed(out.report, "ItemName");
        ASSERT_EQ(shown.size(), 1u);
        // The text whole (a trailing space may go); not printed when it differs.
        EXPECT_TRUE(shown[0] == text || shown[0] + " " == text)
            << shown[0].size() << " of " << text.size() << " bytes";
    }
}

TEST(PreparationBounds, TextWithCombiningMarksPrepares)
{
    const std::vector<std::string> values{
        "Cafe\xCC\x81", "\xD7\xA9\xD7\x81\xD6\xB8\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D",
        "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"};
    const Outcome out = prepareReportFrom(listTemplate(), {{"frxDsReport1", names(values)}});
    // A machine without a Devanagari or Hebrew face reports those characters as drawn
    // with a replacement mark; nothing else may go wrong.
    for (const std::string& line : out.errors.lines())
        EXPECT_TRUE(line.starts_with("No installed font has the character U+")) << line;
    // The texts must come back byte for byte, whatever font errors were reported.
    EXPECT_EQ(textsNamed(out.report, "ItemName"), values);
}

}  // namespace
}  // namespace pt::engine::layout
