// A stretched memo longer than many pages, beside a framed cell stretched to the row's
// height, through the whole program in every format: each page is filled down to the
// page footer, which stays where it is, and every line of the memo prints once.

#include "process/page_images.h"
#include "process/program_runner.h"
#include "process/report_folder.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <sstream>

namespace pt::testing {
namespace {

namespace fs = std::filesystem;

const char* const kKey = "split-memo-key";
constexpr double kPxPerMm = 96 / 25.4;
constexpr double kFooterHeight = 30;  // px
constexpr double kFooterTextWidth = 200;

std::string splitMemoTemplate(int paperHeightMm)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript">
  <Datasets>
    <item DataSet="frxDsReport1" DataSetName="frxDsReport1"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight=")" +
           std::to_string(paperHeightMm) +
           R"(" PaperSize="256" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="30" Top="0" Width="718,1107">
      <TfrxMemoView Name="Judul" Left="0" Top="0" Width="400" Height="20" Text="Catatan"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="20" Top="50" Width="718,1107" DataSet="frxDsReport1" DataSetName="frxDsReport1" Stretched="True" AllowSplit="True">
      <TfrxMemoView Name="Isi" Left="60" Top="0" Width="640" Height="20" StretchMode="smActualHeight" Text="[frxDsReport1.&#34;isi&#34;]"/>
      <TfrxMemoView Name="Nomor" Left="0" Top="0" Width="40" Height="20" Frame.Typ="15" StretchMode="smMaxHeight" Text="#"/>
    </TfrxMasterData>
    <TfrxPageFooter Name="PageFooter1" Height="30" Top="120" Width="718,1107">
      <TfrxMemoView Name="Kaki" Left="0" Top="5" Width="200" Height="20" Text="Halaman [Page#]"/>
    </TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>
)";
}

// The memo: `sentences` numbered sentences, a paragraph every sixth.
std::string memoQuery(int sentences)
{
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(sentences) +
           ") SELECT group_concat('Kalimat ' || i || ' belanja kegiatan pendidikan daerah program dinas.' || "
           "CASE WHEN i % 6 = 0 THEN char(10) ELSE ' ' END, '') AS isi FROM (SELECT i FROM n ORDER BY i)";
}

std::string memoText(int sentences)
{
    std::string text;
    for (int i = 1; i <= sentences; ++i)
        text += "Kalimat " + std::to_string(i) + " belanja kegiatan pendidikan daerah program dinas." +
                (i % 6 == 0 ? "\n" : " ");
    return text;
}

// Words in order, whatever the line breaks, without the title, cell and page footers.
std::string memoWords(const std::string& printed)
{
    std::string text = std::regex_replace(printed, std::regex(R"(Halaman \d+|Catatan|#|\f)"), " ");
    std::istringstream in(text);
    std::string word, words;
    while (in >> word)
        words += (words.empty() ? "" : " ") + word;
    return words;
}

std::string command(const std::string& line)
{
    const test::CommandResult result = test::runCommand(line);
    EXPECT_EQ(result.exitCode, 0) << line << "\n" << result.output.substr(0, 500);
    return result.output;
}

// Every page's size as pdfinfo gives it, in whole points.
std::vector<std::pair<long, long>> pageSizes(const std::string& pdf)
{
    const std::string info = command("pdfinfo -f 1 -l 100000 " + test::shellQuote(pdf));
    std::vector<std::pair<long, long>> sizes;
    const std::regex size(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)");
    for (auto it = std::sregex_iterator(info.begin(), info.end(), size); it != std::sregex_iterator(); ++it)
        sizes.emplace_back(std::lround(std::stod((*it)[1])), std::lround(std::stod((*it)[2])));
    return sizes;
}

// The HTML document as headless Chromium prints it.
std::string printedByBrowser(const std::string& html, const fs::path& scratch)
{
    const std::string pdf = (scratch / "printed.pdf").string();
    command(
        "chromium --headless --no-sandbox --disable-gpu --no-first-run --no-pdf-header-footer "
        "--user-data-dir=" +
        test::shellQuote((scratch / "profile").string()) + " --print-to-pdf=" + test::shellQuote(pdf) + " " +
        test::shellQuote("file://" + html) + " 2>&1");
    return pdf;
}

struct SplitCase {
    int sentences;
    int paperHeightMm;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.sentences << " sentences on " << c.paperHeightMm << " mm";
}

class SplitMemoRun : public ::testing::TestWithParam<SplitCase> {
protected:
    void SetUp() override
    {
        folder_.emplace(scratch_, kKey, memoQuery(GetParam().sentences),
                        splitMemoTemplate(GetParam().paperHeightMm));
    }

    std::string write(const std::string& format)
    {
        const std::string file = folder_->outputFile(format);
        const ProgramResult result = folder_->print(format);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.lines(), std::vector<std::string>{file}) << result.err;
        EXPECT_EQ(result.err, "");
        return file;
    }

    ScratchDir scratch_;
    std::optional<ReportFolder> folder_;
};

TEST_P(SplitMemoRun, EveryPageIsFilledDownToTheFooterAndEveryLinePrintsOnce)
{
    const std::string expected = memoWords(memoText(GetParam().sentences));

    const std::string pdf = write("pdf");
    const std::string info = command("pdfinfo " + test::shellQuote(pdf));
    std::smatch match;
    ASSERT_TRUE(std::regex_search(info, match, std::regex(R"(Pages:\s+(\d+))"))) << info;
    const std::size_t pages = std::stoul(match[1]);
    EXPECT_EQ(memoWords(pdfText(pdf, PdfTextLayout::Raw)), expected);
    // One footer a page, in order.
    const std::string text = pdfText(pdf, PdfTextLayout::Raw);
    for (std::size_t p = 1; p <= pages; ++p)
        EXPECT_NE(text.find("Halaman " + std::to_string(p) + "\n"), std::string::npos) << p;

    const std::string html = readFile(write("html"));
    std::size_t htmlPages = 0;
    for (std::size_t at = html.find("<div class=\"page\""); at != std::string::npos;
         at = html.find("<div class=\"page\"", at + 1))
        ++htmlPages;
    EXPECT_EQ(htmlPages, pages);
    const std::string body = html.substr(html.find("<body"));
    EXPECT_EQ(memoWords(std::regex_replace(body, std::regex("<[^>]*>"), " ")), expected);
    // Printed, the document has the report's pages on the report's paper.
    const std::string printed = printedByBrowser(scratch_ / "out/r.html", scratch_.path());
    EXPECT_EQ(pageSizes(printed), pageSizes(pdf));
    EXPECT_EQ(pageSizes(pdf).size(), pages);

    const std::string xlsx = write("xlsx");
    const std::string sheet = command("unzip -p " + test::shellQuote(xlsx) + " xl/worksheets/sheet1.xml");
    std::size_t breaks = 0;
    for (std::size_t at = sheet.find("<brk "); at != std::string::npos; at = sheet.find("<brk ", at + 1))
        ++breaks;
    EXPECT_EQ(breaks + 1, pages);
    const std::string strings = command("unzip -p " + test::shellQuote(xlsx) + " xl/sharedStrings.xml");
    EXPECT_EQ(memoWords(std::regex_replace(strings, std::regex("<[^>]*>"), " ")), expected);

    // Rendered pages: below the memo's lowest line (within two lines on a page it goes
    // on from) the footer band holds the footer's text alone, and nothing lies below it.
    const std::vector<std::string> images = jpegPages(readFile(write("jpg")));
    ASSERT_EQ(images.size(), pages);
    const double pageBottom = (GetParam().paperHeightMm - 10) * kPxPerMm;
    const double footerTop = pageBottom - kFooterHeight;
    const double left = 10 * kPxPerMm;
    for (std::size_t p = 0; p < images.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const GreyImage image = decodeJpeg(images[p], scratch_ / "page.jpg");
        const double scale = image.width / (210 * kPxPerMm);
        auto px = [scale](double v) { return int(v * scale); };
        // The footer's text is there; the rest of its band and the margin are blank.
        EXPECT_TRUE(image.dark(px(left), px(footerTop), px(left + kFooterTextWidth), px(pageBottom)));
        EXPECT_FALSE(image.dark(px(left + kFooterTextWidth), px(footerTop) + 1, image.width, image.height));
        EXPECT_FALSE(image.dark(0, px(pageBottom) + 1, image.width, image.height));
        // The memo's column reaches down to the footer on every page but the last.
        if (p + 1 < images.size()) {
            EXPECT_TRUE(image.dark(px(left + 60), px(footerTop - 40), px(left + 700), px(footerTop)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SizesAndPages, SplitMemoRun,
                         ::testing::Values(SplitCase{150, 297}, SplitCase{40, 100}, SplitCase{1200, 297},
                                           SplitCase{400, 150}));

}  // namespace
}  // namespace pt::testing
