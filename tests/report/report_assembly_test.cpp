#include "report/report_assembly.h"

#include "run/regional_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pt::report {
namespace {

namespace fs = std::filesystem;

// Two pages of four rows each, no data source: the year in a title, a row counter.
const char* const kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <Variables><item Name="Tahun" Value="1999"/></Variables>
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="60" LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5">
    <TfrxReportTitle Name="ReportTitle1" Height="20" Top="0" Width="340">
      <TfrxMemoView Name="Judul" Left="0" Top="0" Width="300" Height="20" Text="Tahun [tahun]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="30" Top="30" Width="340" RowCount="6">
      <TfrxMemoView Name="Baris" Left="0" Top="0" Width="300" Height="30" Text="Baris [Line#]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

class ReportAssembly : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("pt-assembly-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::ofstream(folder_ / "R01.fr3", std::ios::binary) << kTemplate;
        run::ApplyRegionalSettings(settings_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    engine::PreparedReport prepare(const std::string& templateName, const std::string& isDraft)
    {
        return objects_.prepareFromTemplate(
            {(folder_ / templateName).string(), "2025", isDraft, settings_, engine::DateTime{45886.4375}});
    }

    fs::path folder_;
    engine::FormatSettings settings_;
    data::Database database_{"unused"};
    ReportObjects objects_{database_};
};

TEST_F(ReportAssembly, DataSourcesAreTheThreeQueriesByName)
{
    const std::vector<engine::DataSource> sources = objects_.dataSources();
    ASSERT_EQ(sources.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(sources[k].userName, "frxDsReport" + std::to_string(k + 1));
        EXPECT_EQ(sources[k].dataset, &objects_.query(k + 1));
    }
}

TEST_F(ReportAssembly, TheRunsYearReplacesTheTemplatesVariable)
{
    const engine::PreparedReport report = prepare("R01.fr3", "0");
    ASSERT_FALSE(report.pages.empty());
    const engine::PreparedItem* title = report.pages[0].find("Judul");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->as<engine::TextContent>().text, "Tahun 2025");
}

TEST_F(ReportAssembly, ADraftIsStampedAtTheEndOfPreparation)
{
    const engine::PreparedReport final = prepare("R01.fr3", "0");
    const engine::PreparedReport draft = prepare("R01.fr3", "1");
    ASSERT_GE(draft.pages.size(), 2u);
    ASSERT_EQ(draft.pages.size(), final.pages.size());
    for (std::size_t i = 0; i < draft.pages.size(); ++i) {
        EXPECT_EQ(draft.pages[i].items.front().name, "wtrMark" + std::to_string(i + 1));
        EXPECT_EQ(draft.pages[i].items.size(), final.pages[i].items.size() + 1);
        EXPECT_EQ(final.pages[i].find("wtrMark" + std::to_string(i + 1)), nullptr);
    }
}

TEST_F(ReportAssembly, AMissingTemplateGivesNoPages)
{
    EXPECT_TRUE(prepare("missing.fr3", "1").pages.empty());
}

}  // namespace
}  // namespace pt::report
