// The template reader charges the model it builds, and the parsed document while it
// reads, to the run's memory budget.

#include "base/memory_budget.h"
#include "engine/model/reader.h"

#include <gtest/gtest.h>

#include <string>

namespace pt::engine::model {
namespace {

// A report page of `memos` small memos in one band.
std::string templateOfMemos(int memos)
{
    std::string text = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3"><TfrxReportPage Name="Page1"><TfrxMasterData Name="MasterData1" Height="20">)";
    for (int k = 0; k < memos; ++k)
        text += "<TfrxMemoView Name=\"M" + std::to_string(k) + "\" Width=\"10\" Height=\"10\" Text=\"x\"/>";
    return text + "</TfrxMasterData></TfrxReportPage></TfrxReport>";
}

TEST(TemplateMemory, TheModelStaysChargedAndTheDocumentIsGivenBack)
{
    MemoryBudget budget(std::size_t{64} << 20);
    MemoryCharge model(&budget);
    ErrorSink errors;
    const Report report = loadReportFromBytes(templateOfMemos(100), errors, {}, &model);
    ASSERT_EQ(report.pages.size(), 1u);
    ASSERT_EQ(report.pages[0]->bands.size(), 1u);
    EXPECT_EQ(report.pages[0]->bands[0]->views.size(), 100u);
    EXPECT_GE(model.bytes(), 100 * sizeof(View));
    EXPECT_EQ(budget.used(), model.bytes()) << "the parsed document goes with the reading";
}

TEST(TemplateMemory, ATemplateWhoseModelDoesNotFitIsNotRead)
{
    // The document of 2,000 memos fits; their model does not.
    const std::string text = templateOfMemos(2000);
    MemoryBudget budget(text.size() * 8 + 1000 * sizeof(View));
    MemoryCharge model(&budget);
    ErrorSink errors;
    EXPECT_THROW(loadReportFromBytes(text, errors, {}, &model), MemoryBudgetExceeded);
    model.release();
    EXPECT_EQ(budget.used(), 0u);

    MemoryBudget tiny(text.size());  // not even the document fits
    MemoryCharge none(&tiny);
    EXPECT_THROW(loadReportFromBytes(text, errors, {}, &none), MemoryBudgetExceeded);
    EXPECT_EQ(tiny.used(), 0u);
}

}  // namespace
}  // namespace pt::engine::model
