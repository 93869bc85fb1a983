/*
 * Tests ReportGroundwork, which is built from a template path, an output format name and a number,
 * and hands out the loaded template with its load errors, a fonts object and a writer as separate
 * pieces. The fixture writes a small template into a per-process temp folder, next to a folder
 * that carries a template's name but cannot be opened as a file. The cases cover a template with
 * one element that does not load, which writer each format string gives, a missing template that
 * yields empty pages, and an unreadable template that throws only when the template is taken.
 */
#include "report/report_groundwork.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pt::report {
namespace {

namespace fs = std::filesystem;

// Everything here loads into one page except the chart element, which the first test expects as
// the only load error.
const char* const kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="60">
    <TfrxReportTitle Name="ReportTitle1" Height="20" Top="0" Width="340">
      <TfrxMemoView Name="Judul" Left="0" Top="0" Width="300" Height="20" Text="Judul"/>
    </TfrxReportTitle>
    <TfrxChartView Name="Grafik"/>
  </TfrxReportPage>
</TfrxReport>
)";

class Groundwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps test processes that run at the same time out of
        // each other's files.
        folder_ = fs::temp_directory_path() / ("pt-groundwork-" + std::to_string(::getpid()));
        // Because a directory holds this name, opening it fails as an open error, not as a missing
        // template.
        fs::create_directories(folder_ / "unreadable.fr3");  // exists, cannot be read as a file
        std::ofstream(folder_ / "R01.fr3", std::ios::binary) << kTemplate;
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string path(const char* name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

TEST_F(Groundwork, GivesTheTemplateWithItsLoadErrorsTheFontsAndTheWriter)
{
    ReportGroundwork groundwork(path("R01.fr3"), "pdf", 0);
    LoadedTemplate loaded = groundwork.takeTemplate();
    EXPECT_EQ(loaded.report.pages.size(), 1u);
    ASSERT_EQ(loaded.errors.lines().size(), 1u);
    // The streamed line prints the actual error text when the check fails.
    EXPECT_NE(loaded.errors.lines()[0].find("TfrxChartView"), std::string::npos) << loaded.errors.lines()[0];
    EXPECT_NE(groundwork.takeFonts(), nullptr);
    EXPECT_NE(groundwork.takeWriter(), nullptr);
}

struct WriterCase {
    const char* output;
    bool made;
};

class GroundworkWriter : public Groundwork, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(GroundworkWriter, IsTheOneTheFormatNames)
{
    ReportGroundwork groundwork(path("missing.fr3"), GetParam().output, 0);
    EXPECT_EQ(groundwork.takeWriter() != nullptr, GetParam().made);
    EXPECT_TRUE(groundwork.takeTemplate().report.pages.empty());  // a missing template is no error
}

// Format names are matched exactly: "PDF" gets no writer although "pdf" does, and "doc" is
// unknown.
INSTANTIATE_TEST_SUITE_P(Formats, GroundworkWriter,
                         ::testing::Values(WriterCase{"pdf", true}, WriterCase{"xlsx", true},
                                           WriterCase{"html", true}, WriterCase{"jpg", true},
                                           WriterCase{"PDF", false}, WriterCase{"doc", false}));

TEST_F(Groundwork, AnUnreadableTemplateThrowsWhenTakenAndSparesTheOtherPieces)
{
    ReportGroundwork groundwork(path("unreadable.fr3"), "html", 0);
    // Fonts and writer are taken first to show that the failed template read is deferred until
    // takeTemplate and does not spoil them.
    EXPECT_NE(groundwork.takeFonts(), nullptr);
    EXPECT_NE(groundwork.takeWriter(), nullptr);
    try {
        groundwork.takeTemplate();
        FAIL() << "an unreadable template was read";
    } catch (const EFOpenError& error) {
        EXPECT_TRUE(
            error.line().starts_with("EFOpenError: Cannot open file \"" + path("unreadable.fr3") + "\". "))
            << error.line();
    }
}

}  // namespace
}  // namespace pt::report
