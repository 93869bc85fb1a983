// A budget listing through the whole program as a workbook, read back by a spreadsheet
// library and printed by LibreOffice: numbers and dates are number and date cells shown
// as the memos show them, and the sheet prints on as many pages as the PDF.

#include "process/program_runner.h"
#include "process/report_folder.h"
#include "support/process.h"
#include "support/workbook_reader.h"

#include <gtest/gtest.h>

#include <regex>

namespace pt::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 120;

const char* const kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript">
  <Datasets>
    <item DataSet="frxDsReport1" DataSetName="frxDsReport1"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="24" Top="0" Width="718,1107">
      <TfrxMemoView Name="Judul" Left="0" Top="0" Width="500" Height="24" Font.Name="Arial" Font.Height="-16" Text="Daftar belanja"/>
      <TfrxMemoView Name="Dicetak" Left="560" Top="0" Width="158" Height="24" Font.Name="Arial" Font.Height="-13" HAlign="haRight" Text="[Date]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="20" Top="40" Width="718,1107" DataSet="frxDsReport1" DataSetName="frxDsReport1">
      <TfrxMemoView Name="Nomor" Left="0" Top="0" Width="30" Height="20" Font.Name="Arial" Font.Height="-13" Text="[frxDsReport1.&#34;nomor&#34;]"/>
      <TfrxMemoView Name="Uraian" Left="34" Top="0" Width="300" Height="20" Font.Name="Arial" Font.Height="-13" Text="Total: [frxDsReport1.&#34;uraian&#34;]"/>
      <TfrxMemoView Name="Banyak" Left="338" Top="0" Width="50" Height="20" Font.Name="Arial" Font.Height="-13" HAlign="haRight" Text="[frxDsReport1.&#34;banyak&#34;]"/>
      <TfrxMemoView Name="Jumlah" Left="392" Top="0" Width="100" Height="20" Font.Name="Arial" Font.Height="-13" HAlign="haRight" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.2n" Text="[frxDsReport1.&#34;jumlah&#34;]"/>
      <TfrxMemoView Name="Tanggal" Left="496" Top="0" Width="90" Height="20" Font.Name="Arial" Font.Height="-13" DisplayFormat.Kind="fkDateTime" DisplayFormat.FormatStr="dd/mm/yyyy" Text="[frxDsReport1.&#34;tanggal&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

std::string listingQuery()
{
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(kRows) +
           ") SELECT i AS nomor, 'Belanja ' || i AS uraian, i * 5 AS banyak, 897416.5 + i AS jumlah, "
           "'14/03/2025' AS tanggal FROM n ORDER BY i";
}

int pdfPages(const std::string& pdf)
{
    const auto info = test::runCommand("pdfinfo " + test::shellQuote(pdf));
    std::smatch match;
    return std::regex_search(info.output, match, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(match[1]) : -1;
}

class WorkbookRun : public ::testing::Test {
protected:
    void SetUp() override { folder_.emplace(scratch_, "workbook-key", listingQuery(), kTemplate); }

    ScratchDir scratch_;
    std::optional<ReportFolder> folder_;
};

TEST_F(WorkbookRun, NumbersAndDatesAreNumberAndDateCells)
{
    const std::string xlsx = folder_->printed("xlsx");
    ASSERT_EQ(test::runCommand("unzip -t " + test::shellQuote(xlsx)).exitCode, 0);
    const auto book = engine::workbook_reader::readWorkbook(xlsx);
    int counts = 0, amounts = 0, dates = 0, labels = 0, printedOn = 0;
    for (const auto& [reference, cell] : book.cells) {
        SCOPED_TRACE(reference + " " + cell.value);
        if (cell.type == "d" && cell.value == "2025-03-14T00:00:00") {
            EXPECT_EQ(cell.format, "dd\"/\"mm\"/\"yyyy");
            ++dates;
        } else if (cell.type == "d") {
            ++printedOn;  // [Date]: the run's day
        } else if (cell.type == "n" && cell.format == "#,##0.00") {
            EXPECT_NE(cell.value.find("897"), std::string::npos);
            ++amounts;
        } else if (cell.type == "n") {
            EXPECT_EQ(cell.format, "General");
            ++counts;
        } else if (cell.value.find("Total: Belanja") != std::string::npos) {
            ++labels;
        }
    }
    EXPECT_EQ(amounts, kRows);
    EXPECT_EQ(dates, kRows);
    EXPECT_EQ(counts, 2 * kRows);  // nomor and banyak
    EXPECT_EQ(labels, kRows);      // a value with text around it stays text
    EXPECT_EQ(printedOn, 1);
}

TEST_F(WorkbookRun, LibreOfficePrintsEveryValueOnAsManyPagesAsThePdf)
{
    const int pages = pdfPages(folder_->printed("pdf"));
    ASSERT_GT(pages, 1);
    const auto printout =
        engine::workbook_reader::printWithLibreOffice(folder_->printed("xlsx"), scratch_.path());
    EXPECT_EQ(printout.pages, pages);
    EXPECT_EQ(printout.text.find("###"), std::string::npos);
    for (const char* shown : {"897,417.50", "897,536.50", "14/03/2025", "Total: Belanja 120"})
        EXPECT_NE(printout.text.find(shown), std::string::npos) << shown;
}

}  // namespace
}  // namespace pt::testing
