// The template summary: what it prints for a known fixture, and the command around it.

#include "report_summary.h"

#include "engine/model/reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

namespace pt::tools {
namespace {

std::string fixture(const std::string& name) { return std::string(PT_FIXTURES_DIR) + "/model/" + name; }

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(ReportSummary, OutlinesPagesBandsViewsAndErrors)
{
    engine::ErrorSink errors;
    auto report = engine::model::loadReportFromFile(fixture("unknown_classes.fr3"), errors);
    std::string summary = summarizeReport(report, errors.lines());
    // Each expected line is searched as a substring that includes its newline, so extra text
    // before the newline would break the match.
    const char* expected[] = {
        "load errors: 6\n",
        "  Cannot find class TfrxChartView\n",
        "page Page1 (TfrxReportPage) 210x297 mm, margins 10/10/10/10, 1 bands, 0 free views\n",
        "  band MasterData1 (MasterData) h=20 dataset=frxDsReport1: 2 memo\n",
        "    memo Before @0,0 0x0 \"kept\"\n",
        "page DialogPage1 (TfrxDialogPage), 0 bands, 0 free views\n",
    };
    for (const char* line : expected)
        EXPECT_TRUE(contains(summary, line)) << line << "\nin:\n" << summary;

    // With showTexts off, the band's per-kind count remains but the separate view line is gone.
    std::string brief = summarizeReport(report, errors.lines(), SummaryOptions{false});
    EXPECT_TRUE(contains(brief, "2 memo\n"));
    EXPECT_FALSE(contains(brief, "memo Before"));
}

TEST(ReportSummary, ShowsPicturesSubreportsAndBarcodes)
{
    engine::ErrorSink errors;
    auto report = engine::model::loadReportFromFile(fixture("every_class.fr3"), errors);
    std::string summary = summarizeReport(report, errors.lines());
    for (const char* part :
         {"picture Picture1 @5,5 50x40 png 72 bytes", "bmp 58 bytes field logo",
          "subreport Subreport1 @0,0 0x0 page Page2", "barcode BarCode1 @0,0 0x0 bcCode128",
          "datasets: frxDsReport1", "variables: tahun=2020", "18 bands, 1 free views"})
        EXPECT_TRUE(contains(summary, part)) << part << "\nin:\n" << summary;
}

TEST(ReportSummaryCommand, PrintsEachFileAndTheErrorLineOfAnUnreadableOne)
{
    // The second argument is a folder, not a template, so loading it fails, and the tool must
    // print the exception line and carry on. 2>&1 captures standard error along with the output.
    std::string command = std::string(PT_SUMMARY_TOOL) + " --brief " + fixture("fonts.fr3") + " " +
                          std::string(PT_FIXTURES_DIR) + "/model 2>&1";
    // With pclose as the deleter, the pipe is closed and the child reaped even when an assertion
    // returns early.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    ASSERT_TRUE(pipe);
    std::string output;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), n);
    // The file header must be followed directly by its error count.
    EXPECT_TRUE(contains(output, "== " + fixture("fonts.fr3") + "\nload errors: 0\n")) << output;
    EXPECT_TRUE(contains(output, "styles: Judul\n")) << output;
    // Only the start of the error line is matched, up to the quoted path and the period after it.
    EXPECT_TRUE(
        contains(output, "EFOpenError: Cannot open file \"" + std::string(PT_FIXTURES_DIR) + "/model\". "))
        << output;
}

}  // namespace
}  // namespace pt::tools
