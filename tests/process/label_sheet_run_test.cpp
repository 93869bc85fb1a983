// A sheet of price labels whose two-line prices are taller than their memos, through
// the whole program in every format: each memo shows the lines its vertical alignment
// places in it, cut at its edges, and nothing outside it.

#include "process/page_images.h"
#include "process/program_runner.h"
#include "process/report_folder.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>

namespace pt::testing {
namespace {

namespace fs = std::filesystem;

const char* const kKey = "label-sheet-key";
constexpr int kLabels = 13;
constexpr double kPxPerMm = 96 / 25.4;
constexpr double kMargin = 10 * kPxPerMm;
constexpr double kBandHeight = 60;
// Every memo is 14 px high: one line of 10 pt Arial needs 14.5 px and its gaps.
constexpr double kMemoTop = 20, kMemoHeight = 14, kMemoWidth = 150;

struct AlignCase {
    const char* vAlign;
    double left;        // px from the band's left edge
    const char* first;  // what the memo's first line says
    const char* second;
    bool showsFirst, showsSecond;
};

// Two lines, "Label <n>" and "Rp <n>.000": centred, the memo's middle cuts both; at the
// top it shows the first, at the bottom the second.
const AlignCase kCases[] = {
    {"vaCenter", 0, "Label", "Rp", true, true},
    {"vaTop", 200, "Atas", "Bawah", true, false},
    {"vaBottom", 400, "Awal", "Akhir", false, true},
};

std::string memo(const AlignCase& c, int index)
{
    const std::string field = "m" + std::to_string(index);
    return "<TfrxMemoView Name=\"Harga" + std::to_string(index) + "\" Left=\"" + std::to_string(int(c.left)) +
           "\" Top=\"" + std::to_string(int(kMemoTop)) + "\" Width=\"" + std::to_string(int(kMemoWidth)) +
           "\" Height=\"" + std::to_string(int(kMemoHeight)) +
           "\" Font.Name=\"Arial\" Font.Height=\"-13\" VAlign=\"" + c.vAlign +
           "\" Text=\"[frxDsReport1.&#34;" + field + "&#34;]\"/>";
}

std::string labelTemplate()
{
    std::string memos;
    for (int i = 0; i < 3; ++i)
        memos += memo(kCases[i], i);
    return R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript">
  <Datasets>
    <item DataSet="frxDsReport1" DataSetName="frxDsReport1"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Height="60" Top="0" Width="718,1107" DataSet="frxDsReport1" DataSetName="frxDsReport1">
      )" + memos +
           R"(
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";
}

std::string labelQuery()
{
    std::string columns;
    for (int i = 0; i < 3; ++i)
        columns += std::string(i ? ", " : "") + "'" + kCases[i].first + " ' || i || char(10) || '" +
                   kCases[i].second + " ' || i || '.000' AS m" + std::to_string(i);
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(kLabels) + ") SELECT " + columns + " FROM n ORDER BY i";
}

std::string lineOf(const AlignCase& c, bool first, int label)
{
    return first ? std::string(c.first) + " " + std::to_string(label)
                 : std::string(c.second) + " " + std::to_string(label) + ".000";
}

// The phrase stands between blanks in `text` ("Rp 1.000" is not part of "Rp 11.000").
bool holdsPhrase(const std::string& text, const std::string& phrase)
{
    const std::string escaped = std::regex_replace(phrase, std::regex(R"(\.)"), R"(\.)");
    return std::regex_search(text, std::regex("(^|\\s)" + escaped + "(\\s|$)"));
}

class LabelSheetRun : public ::testing::Test {
protected:
    void SetUp() override { folder_.emplace(scratch_, kKey, labelQuery(), labelTemplate()); }

    // Every memo of the page shows ink inside its box where its alignment puts a line,
    // and none in the band around it: the clip cuts the lines at the memo's edges.
    static void expectLabelsDrawn(const GreyImage& page)
    {
        const double scale = page.width / (210 * kPxPerMm);
        auto px = [scale](double v) { return int(v * scale + 0.5); };
        for (int label = 0; label < kLabels; ++label)
            for (const AlignCase& c : kCases) {
                SCOPED_TRACE(std::string(c.vAlign) + " label " + std::to_string(label + 1));
                const double left = kMargin + c.left, top = kMargin + label * kBandHeight + kMemoTop;
                const double right = left + kMemoWidth, bottom = top + kMemoHeight;
                EXPECT_TRUE(page.dark(px(left), px(top), px(right), px(bottom)));
                if (c.showsFirst != c.showsSecond)
                    continue;
                // Centred, each half of the memo shows a cut line.
                EXPECT_TRUE(page.dark(px(left), px(top), px(right), px(top + kMemoHeight / 2)));
                EXPECT_TRUE(page.dark(px(left), px(top + kMemoHeight / 2), px(right), px(bottom)));
                EXPECT_FALSE(page.dark(px(left), px(top - 12) - 1, px(right), px(top) - 1));
                EXPECT_FALSE(page.dark(px(left), px(bottom) + 1, px(right), px(bottom + 12) + 1));
            }
    }

    ScratchDir scratch_;
    std::optional<ReportFolder> folder_;
};

TEST_F(LabelSheetRun, PdfShowsTheLinesEachAlignmentPlacesInTheMemo)
{
    const std::string pdf = folder_->printed("pdf");
    const std::string text = pdfText(pdf, PdfTextLayout::Raw);
    for (int label = 1; label <= kLabels; ++label)
        for (const AlignCase& c : kCases) {
            SCOPED_TRACE(std::string(c.vAlign) + " label " + std::to_string(label));
            EXPECT_EQ(holdsPhrase(text, lineOf(c, true, label)), c.showsFirst);
            EXPECT_EQ(holdsPhrase(text, lineOf(c, false, label)), c.showsSecond);
        }
    expectLabelsDrawn(renderPdfPage(pdf, 1));
}

TEST_F(LabelSheetRun, JpegShowsTheLinesEachAlignmentPlacesInTheMemo)
{
    const std::vector<std::string> images = jpegPages(readFile(folder_->printed("jpg")));
    ASSERT_EQ(images.size(), 1u);
    expectLabelsDrawn(decodeJpeg(images[0], scratch_ / "page.jpg"));
}

TEST_F(LabelSheetRun, HtmlPlacesTheLinesInAClippedBlock)
{
    const std::string html = readFile(folder_->printed("html"));
    for (int label = 1; label <= kLabels; ++label)
        for (const AlignCase& c : kCases) {
            SCOPED_TRACE(std::string(c.vAlign) + " label " + std::to_string(label));
            // The memo's block clips; each line it keeps is a positioned block of its own.
            for (const bool first : {true, false}) {
                const std::regex line("<div style=\"top:(-?[0-9.]+)px;[^\"]*\">" + lineOf(c, first, label) +
                                      "</div>");
                std::smatch match;
                const bool shown = std::regex_search(html, match, line);
                EXPECT_EQ(shown, first ? c.showsFirst : c.showsSecond);
                if (!shown)
                    continue;
                const std::string before = html.substr(0, std::size_t(match.position(0)));
                const std::size_t block = before.rfind("<div class=\"t\"");
                ASSERT_NE(block, std::string::npos);
                EXPECT_NE(before.find("overflow:hidden;", block), std::string::npos);
                // The line box reaches into the memo: centred lines stick out above or below.
                const double top = std::stod(match[1]);
                EXPECT_LT(top, kMemoHeight);
                EXPECT_GT(top, -kMemoHeight * 1.5);
            }
        }
}

TEST_F(LabelSheetRun, XlsxCellsHoldTheWholeText)
{
    const std::string xlsx = folder_->printed("xlsx");
    const test::CommandResult strings =
        test::runCommand("unzip -p " + test::shellQuote(xlsx) + " xl/sharedStrings.xml");
    ASSERT_EQ(strings.exitCode, 0) << strings.output;
    for (int label = 1; label <= kLabels; ++label)
        for (const AlignCase& c : kCases) {
            SCOPED_TRACE(std::string(c.vAlign) + " label " + std::to_string(label));
            const std::string whole = lineOf(c, true, label) + "\n" + lineOf(c, false, label);
            EXPECT_NE(strings.output.find(">" + whole + "<"), std::string::npos);
        }
}

}  // namespace
}  // namespace pt::testing
