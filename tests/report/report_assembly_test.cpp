#include "report/report_assembly.h"

#include "run/regional_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pt::report {
namespace {

namespace fs = std::filesystem;

// Two pages, a title and five rows, then three rows; no data source: the year in the
// title, a row counter.
const char* const kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <Variables><item Name="Tahun" Value="1999"/></Variables>
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="60" LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5">
    <TfrxReportTitle Name="ReportTitle1" Height="20" Top="0" Width="340">
      <TfrxMemoView Name="Judul" Left="0" Top="0" Width="300" Height="20" Text="Tahun [tahun]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="30" Top="30" Width="340" RowCount="8">
      <TfrxMemoView Name="Baris" Left="0" Top="0" Width="300" Height="30" Text="Baris [Line#]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// The same report failing at its seventh row, on the second page.
std::string failingAtRowSeven()
{
    std::string text = kTemplate;
    const std::string row = "Text=\"Baris [Line#]\"";
    text.replace(text.find(row), row.size(), "Text=\"Baris [10 div (7 - &#60;Line#&#62;)]\"");
    return text;
}

// The same report with an object of the second page's watermark name on every page.
std::string holdingWtrMark2()
{
    std::string text = kTemplate;
    const std::string row = "Name=\"Baris\"";
    text.replace(text.find(row), row.size(), "Name=\"wtrMark2\"");
    return text;
}

// Pages as they arrive, and how often the destination was told to start again.
struct RecordedPages final : PageDestination {
    void addPage(const engine::PreparedPage& page) override { pages.push_back(page); }
    void restart() override
    {
        pages.clear();
        ++restarts;
    }
    std::vector<engine::PreparedPage> pages;
    int restarts = 0;
};

class ReportAssembly : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("pt-assembly-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::ofstream(folder_ / "R01.fr3", std::ios::binary) << kTemplate;
        std::ofstream(folder_ / "failing.fr3", std::ios::binary) << failingAtRowSeven();
        std::ofstream(folder_ / "duplicate.fr3", std::ios::binary) << holdingWtrMark2();
        run::ApplyRegionalSettings(settings_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    engine::PreparedReport prepare(const std::string& templateName, const std::string& isDraft)
    {
        return objects_.prepareFromTemplate(
            {(folder_ / templateName).string(), "2025", isDraft, settings_, engine::DateTime{45886.4375}});
    }

    // Prepared into a destination; what the engine showed the user comes back in `shown`.
    RecordedPages prepareInto(const std::string& templateName, const std::string& isDraft, std::string& shown)
    {
        RecordedPages pages;
        ::testing::internal::CaptureStderr();
        objects_.prepareFromTemplate(
            {(folder_ / templateName).string(), "2025", isDraft, settings_, engine::DateTime{45886.4375}},
            pages);
        shown = ::testing::internal::GetCapturedStderr();
        return pages;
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

// The Windows program shows the engine's errors in a message box, out of a test's reach.
#ifdef _WIN32
constexpr bool kShownErrorsAreReadable = false;
#else
constexpr bool kShownErrorsAreReadable = true;
#endif

bool hasWatermark(const engine::PreparedPage& page, std::size_t number)
{
    return !page.items.empty() && page.items.front().name == "wtrMark" + std::to_string(number);
}

TEST_F(ReportAssembly, ADraftThatSucceedsHasEveryPageStampedOnTheWay)
{
    std::string shown;
    const RecordedPages draft = prepareInto("R01.fr3", "1", shown);
    EXPECT_EQ(shown, "");
    EXPECT_EQ(draft.restarts, 0);
    ASSERT_EQ(draft.pages.size(), 2u);
    for (std::size_t i = 0; i < draft.pages.size(); ++i)
        EXPECT_TRUE(hasWatermark(draft.pages[i], i + 1)) << "page " << i + 1;
}

TEST_F(ReportAssembly, ADraftThatFailsGivesThePagesBeforeTheErrorWithoutWatermark)
{
    std::string shownFinal, shownDraft;
    const RecordedPages final = prepareInto("failing.fr3", "0", shownFinal);
    const RecordedPages draft = prepareInto("failing.fr3", "1", shownDraft);
    // The first page was finished, and stamped, before the error: the pages are made
    // again without the watermark, and the error is shown once.
    EXPECT_EQ(draft.restarts, 1);
    if (kShownErrorsAreReadable) {
        EXPECT_NE(shownDraft.find("Baris"), std::string::npos) << shownDraft;
    }
    EXPECT_EQ(shownDraft, shownFinal);
    ASSERT_EQ(draft.pages.size(), 2u);
    ASSERT_EQ(final.pages.size(), draft.pages.size());
    for (std::size_t i = 0; i < draft.pages.size(); ++i) {
        EXPECT_EQ(draft.pages[i].find("wtrMark" + std::to_string(i + 1)), nullptr) << "page " << i + 1;
        EXPECT_EQ(draft.pages[i].items.size(), final.pages[i].items.size());
    }
    EXPECT_EQ(final.restarts, 0);
}

TEST_F(ReportAssembly, ATakenWatermarkNameStopsTheStampingWithDuplicateName)
{
    std::string shown, shownFinal;
    const RecordedPages final = prepareInto("duplicate.fr3", "0", shownFinal);
    const RecordedPages draft = prepareInto("duplicate.fr3", "1", shown);
    EXPECT_EQ(draft.restarts, 0);
    EXPECT_EQ(shownFinal, "");
    if (kShownErrorsAreReadable) {
        EXPECT_NE(shown.find("Duplicate name"), std::string::npos) << shown;
    }
    ASSERT_EQ(draft.pages.size(), 2u);
    ASSERT_EQ(final.pages.size(), 2u);
    EXPECT_TRUE(hasWatermark(draft.pages[0], 1));  // pages before keep theirs
    EXPECT_EQ(draft.pages[0].items.size(), final.pages[0].items.size() + 1);
    // The second page already holds a "wtrMark2" of its own and goes on unchanged.
    EXPECT_EQ(draft.pages[1].items.size(), final.pages[1].items.size());
}

TEST_F(ReportAssembly, AMissingTemplateGivesNoPages)
{
    EXPECT_TRUE(prepare("missing.fr3", "1").pages.empty());
}

}  // namespace
}  // namespace pt::report
