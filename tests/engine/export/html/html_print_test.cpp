// The HTML document printed: every page block on one sheet of its own paper size, the
// screen view untouched.

#include "engine/export/html/html_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "browser_shot.h"
#include "sample_report.h"
#include "support/process.h"

namespace pt::engine {
namespace {

// The sizes are in millimetres; the point conversion below relies on that.
struct Paper {
    double width, height;  // mm
};

// One page a paper, each with its number in a line of text.
PreparedReport reportOn(const std::vector<Paper>& papers)
{
    PreparedReport report;
    for (std::size_t i = 0; i < papers.size(); ++i) {
        PreparedPage page;
        page.paperWidth = papers[i].width;
        page.paperHeight = papers[i].height;
        // A page wider than it is tall is marked landscape.
        page.landscape = papers[i].width > papers[i].height;
        // The page number in the text lets the Chromium test match each printed sheet to its page.
        page.items.push_back(testing::textItem("Halaman " + std::to_string(i + 1), Rect{38, 38, 200, 20}));
        report.pages.push_back(std::move(page));
    }
    return report;
}

// This keeps everything before "</head>". If there is no "</head>", find gives npos and the whole
// string is kept.
std::string headOf(const std::string& html) { return html.substr(0, html.find("</head>")); }

TEST(HtmlPrint, HeadGivesTheFirstPaperAndBreaksPagesOnlyInPrint)
{
    // Two A4 pages, so the head should hold a single default @page rule for 210 x 297 mm.
    const std::string head = headOf(exportHtml(reportOn({{210, 297}, {210, 297}})));
    EXPECT_NE(head.find("@page{size:210mm 297mm;margin:0;}"), std::string::npos) << head;
    const std::size_t print = head.find("@media print{");
    ASSERT_NE(print, std::string::npos);
    // Breaks belong to print alone, and none after the last page.
    EXPECT_EQ(head.find("break-after"), head.find("break-after:page;", print));
    EXPECT_GT(head.find("div.page:last-child{break-after:auto;}", print), print);
    // The legacy page-break properties are not used at all.
    EXPECT_EQ(head.find("page-break"), std::string::npos);
    // A report without pages prints no paper.
    EXPECT_EQ(exportHtml(PreparedReport{}).find("@page"), std::string::npos);
}

// The first paper size becomes the default unnamed @page. Each other distinct size gets one named
// rule, in the order it is first seen (paper1, paper2), and later pages of that size reuse the
// name.
TEST(HtmlPrint, OtherPaperSizesGetNamedPagesOncePerSize)
{
    const std::string html =
        exportHtml(reportOn({{210, 297}, {297, 210}, {210, 297}, {297, 210}, {215.9, 279.4}}));
    // The optional group captures a rule name; the two number groups take the width and height in
    // mm.
    const std::regex rule(R"(@page( \w+)?\{size:([\d.]+)mm ([\d.]+)mm;margin:0;\})");
    std::vector<std::string> rules;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), rule); it != std::sregex_iterator(); ++it)
        rules.push_back((*it)[0]);
    EXPECT_EQ(rules, (std::vector<std::string>{"@page{size:210mm 297mm;margin:0;}",
                                               "@page paper1{size:297mm 210mm;margin:0;}",
                                               "@page paper2{size:215.9mm 279.4mm;margin:0;}"}));
    // Capture group 2 is the page's named paper, or empty for a page on the default paper.
    const std::regex pageBlock(R"(<div class="page" style="(page:(\w+);)?width:)");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), pageBlock); it != std::sregex_iterator();
         ++it)
        names.push_back((*it)[2]);
    // A4 portrait pages 1 and 3 use the default, landscape pages 2 and 4 share paper1, and Letter
    // is paper2.
    EXPECT_EQ(names, (std::vector<std::string>{"", "paper1", "", "paper1", "paper2"}));
    // Each named rule comes before the first page that asks for it.
    EXPECT_LT(html.find("@page paper1"), html.find("page:paper1;"));
    EXPECT_LT(html.find("@page paper2"), html.find("page:paper2;"));
}

// pdfinfo's "Page    n size: w x h pts" of every page, in whole points.
std::vector<std::pair<int, int>> printedPageSizes(const std::string& pdf)
{
    // Giving a first and last page makes pdfinfo print a size line for each page in that range,
    // not only the first page's size.
    const test::CommandResult info = test::runCommand("pdfinfo -f 1 -l 1000 " + test::shellQuote(pdf));
    EXPECT_EQ(info.exitCode, 0) << info.output;
    std::vector<std::pair<int, int>> sizes;
    const std::regex size(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)");
    for (auto it = std::sregex_iterator(info.output.begin(), info.output.end(), size);
         it != std::sregex_iterator(); ++it)
        sizes.emplace_back(int(std::lround(std::stod((*it)[1]))), int(std::lround(std::stod((*it)[2]))));
    return sizes;
}

// There are 72 points to the inch and 25.4 mm to the inch, so 210 mm gives 595.28, rounded to 595,
// and 297 mm gives 842.
int points(double mm) { return int(std::lround(mm * 72 / 25.4)); }

struct PrintCase {
    const char* name;
    std::vector<Paper> papers;
};

// This makes gtest name a failing case by its name field.
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class HtmlPrintInChromium : public ::testing::TestWithParam<PrintCase> {};

TEST_P(HtmlPrintInChromium, PrintsOneSheetAPageAtItsPaperSize)
{
    // A missing tool fails the test rather than letting it pass unchecked.
    ASSERT_TRUE(testing::haveChromium()) << "chromium is needed to print the document";
    ASSERT_TRUE(test::haveProgram("pdfinfo")) << "pdfinfo is needed to read the printed pages";
    test::ScratchDir dir;
    const std::string pdf = (dir.path() / "printed.pdf").string();
    // The log from printToPdf is attached to the failure message when the sizes differ.
    const std::string log = testing::printToPdf(exportHtml(reportOn(GetParam().papers)), pdf);

    std::vector<std::pair<int, int>> expected;
    for (const Paper& paper : GetParam().papers)
        expected.emplace_back(points(paper.width), points(paper.height));
    EXPECT_EQ(printedPageSizes(pdf), expected) << log;
    // Each sheet holds its own page's text.
    const test::CommandResult text = test::runCommand("pdftotext -layout " + test::shellQuote(pdf) + " -");
    std::string pages = text.output;
    std::vector<std::string> sheets;
    // pdftotext ends each page with a form feed, so each piece before a '\f' is one sheet;
    // anything after the last feed is dropped.
    for (std::size_t from = 0, at; (at = pages.find('\f', from)) != std::string::npos; from = at + 1)
        sheets.push_back(pages.substr(from, at - from));
    // Exactly one sheet a page: an extra sheet would mean a page block spilled over.
    ASSERT_EQ(sheets.size(), GetParam().papers.size()) << text.output;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        EXPECT_NE(sheets[i].find("Halaman " + std::to_string(i + 1)), std::string::npos) << sheets[i];
}

// The cases cover one and several pages, portrait, Letter, landscape and a mix of sizes, named by
// their name field.
INSTANTIATE_TEST_SUITE_P(
    Papers, HtmlPrintInChromium,
    ::testing::Values(PrintCase{"ThreeA4", {{210, 297}, {210, 297}, {210, 297}}},
                      PrintCase{"OneA4", {{210, 297}}},
                      PrintCase{"TwoLetter", {{215.9, 279.4}, {215.9, 279.4}}},
                      PrintCase{"A4Landscape", {{297, 210}, {297, 210}}},
                      PrintCase{"MixedSizes", {{210, 297}, {148, 210}, {297, 210}, {210, 297}}}),
    [](const ::testing::TestParamInfo<PrintCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pt::engine
