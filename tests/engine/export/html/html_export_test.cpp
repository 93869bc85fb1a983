#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/encoding.h"

#include <gtest/gtest.h>

#include "engine/export/html/html_export.h"
#include "browser_shot.h"
#include "sample_report.h"
#include "support/process.h"

namespace pt::engine {
namespace {

using testing::findColour;
using testing::sampleReport;

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The markup of one page: from its page block to the next one.
std::string pageMarkup(const std::string& html, int index)
{
    std::size_t at = 0;
    for (int i = 0; i <= index; ++i) {
        at = html.find("<div class=\"page\"", i == 0 ? 0 : at + 1);
        if (at == std::string::npos)
            return {};
    }
    const auto next = html.find("<div class=\"page\"", at + 1);
    return html.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

TEST(HtmlExport, DocumentHeadAndOnePageBlockPerPage)
{
    const std::string html = exportHtml(sampleReport(), {"Laporan R01"});
    EXPECT_EQ(html.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"", 0), 0u);
    EXPECT_NE(html.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
              std::string::npos);
    EXPECT_NE(html.find("<title>Laporan R01</title>"), std::string::npos);
    EXPECT_EQ(count(html, "<div class=\"page\""), 2u);
    // A4 portrait, then A4 landscape, at 96 px to the inch
    EXPECT_NE(pageMarkup(html, 0).find("width:793.7px;height:1122.52px"), std::string::npos);
    EXPECT_NE(pageMarkup(html, 1).find("width:1122.52px;height:793.7px"), std::string::npos);
}

TEST(HtmlExport, TextInReportOrderAndEscaped)
{
    const std::string html = exportHtml(sampleReport());
    const std::vector<std::string> inOrder{
        "Laporan Anggaran 2025", "Rp. 1.500",
        "&lt;b&gt;Kas &amp; Bank&lt;/b&gt; &quot;Q1&quot; &#39;x&#39;\tTab", "Halaman kedua", "baris dua"};
    std::size_t at = 0;
    for (const std::string& text : inOrder) {
        const auto found = html.find(text, at);
        ASSERT_NE(found, std::string::npos) << text;
        at = found + text.size();
    }
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("Kas & Bank"), std::string::npos);
}

TEST(HtmlExport, ControlCharactersAndBrokenBytesDoNotReachTheDocument)
{
    PreparedReport report;
    report.pages.emplace_back();
    report.pages[0].items.push_back(
        testing::textItem("a\x01"
                          "b\x1F"
                          "c\xC2\x85"
                          "d\xFF"
                          "e Rp\xC2\xA0\xE2\x82\xAC",
                          {10, 10, 200, 20}));
    const std::string html = exportHtml(report);
    EXPECT_NE(html.find(">abcd\xEF\xBF\xBD"
                        "e Rp\xC2\xA0\xE2\x82\xAC</div>"),
              std::string::npos);
}

TEST(HtmlExport, AFontFamilyOfBrokenBytesKeepsThePageValidUtf8)
{
    PreparedReport report;
    report.pages.emplace_back();
    PreparedItem item = testing::textItem("Kas", {10, 10, 200, 20});
    item.as<TextContent>().font.family =
        "Ari\xFF"
        "al \xC3\xA9t\xC2\x85\"'<x>";
    report.pages[0].items.push_back(item);
    const std::string html = exportHtml(report);
    EXPECT_TRUE(isValidUtf8(html));
    EXPECT_NE(html.find("font-family:'Ari\xEF\xBF\xBD"
                        "al \xC3\xA9tx',"),
              std::string::npos)
        << html;
}

TEST(HtmlExport, PicturesShapesAndBarcodesAreLeftOut)
{
    const std::string html = exportHtml(sampleReport());
    for (const char* absent : {"LOGO-ALT", "BARCODE", "<img", "#FF0000\"", "background-color:#FF0000"})
        EXPECT_EQ(html.find(absent), std::string::npos) << absent;
    // the picture's box would be the only 100 x 100 block
    EXPECT_EQ(html.find("width:100px;height:100px"), std::string::npos);
}

TEST(HtmlExport, FramesFillsAndFonts)
{
    const std::string page = pageMarkup(exportHtml(sampleReport()), 0);
    EXPECT_NE(page.find("background-color:#0000FF"), std::string::npos);
    // a 2 px frame centred on the 200 x 40 box edges
    EXPECT_NE(page.find("left:37px;top:99px;width:202px;height:42px;border-left:2px solid #FF0000;"
                        "border-top:2px solid #FF0000;border-right:2px solid #FF0000;"
                        "border-bottom:2px solid #FF0000;"),
              std::string::npos);
    // one side only, in its own style and colour
    EXPECT_NE(page.find("border-bottom:1px dashed #000080;"), std::string::npos);
    EXPECT_EQ(count(page, "border-left:"), 1u);
    EXPECT_NE(page.find("font-family:'Arial',sans-serif;font-size:14pt;font-weight:bold;color:#000000;"),
              std::string::npos);
    EXPECT_NE(page.find("color:#FFFFFF;"), std::string::npos);
}

TEST(HtmlExport, LinesAreThinBlocksTurnedToTheirAngle)
{
    const std::string page = pageMarkup(exportHtml(sampleReport()), 0);
    // A solid line stands out half its width past both ends, as in the PDF.
    EXPECT_NE(page.find("left:37.5px;top:159.5px;width:701px;height:1px;background:#000000;\""),
              std::string::npos);
    // Dots are a gradient along the turned block, one width on, one off.
    EXPECT_NE(
        page.find("width:141.42px;height:2px;background:repeating-linear-gradient(to right,"
                  "#000000 0px 2px,transparent 2px 4px);transform-origin:0 1px;transform:rotate(45deg);"),
        std::string::npos);
}

TEST(HtmlExport, LinesShowTheirDashDotStyleAndArrowHeads)
{
    PreparedReport report;
    report.pages.emplace_back();
    PreparedItem arrow;
    LineContent line{{100, 50}, {300, 50}, Stroke{2, Color::rgb(0, 0, 128), LineStyle::DashDot}};
    line.arrowEnd = true;
    line.arrowSolid = true;
    arrow.content = line;
    report.pages[0].items.push_back(arrow);
    line.arrowSolid = false;
    line.arrowStart = true;
    line.arrowEnd = false;
    line.stroke.style = LineStyle::Solid;
    line.from.y = line.to.y = 150;
    arrow.content = line;
    report.pages[0].items.push_back(arrow);
    const std::string html = exportHtml(report);
    EXPECT_NE(html.find("repeating-linear-gradient(to right,#000080 0px 8px,transparent 8px 12px,"
                        "#000080 12px 14px,transparent 14px 18px)"),
              std::string::npos);
    // The solid head: a block clipped to the triangle, tip at the line's end.
    EXPECT_NE(html.find("left:280px;top:45px;width:20px;height:10px;background:#000080;"
                        "clip-path:polygon(0px 10px,20px 5px,0px 0px)"),
              std::string::npos);
    // The open head at the start: two strokes from the tip.
    EXPECT_EQ(count(html, "background:#000080;transform-origin"), 2u);
}

TEST(HtmlExport, WatermarkIsRotatedAndComesFirstOnEveryPage)
{
    const std::string html = exportHtml(sampleReport());
    for (int index : {0, 1}) {
        const std::string page = pageMarkup(html, index);
        const auto mark = page.find("transform:rotate(-45deg)");
        ASSERT_NE(mark, std::string::npos) << "page " << index;
        EXPECT_NE(page.find("color:#D3D3D3"), std::string::npos);
        // the first item block of the page is the watermark
        const auto firstItem = page.find("<div class=\"t\"");
        const auto secondItem = page.find("<div class=\"t\"", firstItem + 1);
        EXPECT_LT(firstItem, page.find(">Draft<"));
        EXPECT_LT(page.find(">Draft<"), secondItem);
        EXPECT_LT(firstItem, mark);
        EXPECT_LT(mark, secondItem);
    }
}

TEST(HtmlExport, LaidOutLinesKeepTheirBreaksAndPlaces)
{
    PreparedReport report;
    report.pages.emplace_back();
    report.pages[0].items.push_back(testing::textItem("satu\ndua", {100, 200, 120, 40}, 12, HAlign::Right));
    const std::string html = exportHtml(report);
    // each line its own block; right-aligned lines are anchored at the right gap
    EXPECT_EQ(count(html, "right:2px;\">"), 2u);
    EXPECT_NE(html.find(">satu</div><div"), std::string::npos);
    EXPECT_NE(html.find(">dua</div>"), std::string::npos);
    // baseline at gap + 0.905 em, drawn from the top of a 1.15 em line box
    EXPECT_NE(html.find("top:1.76px;line-height:18.4px;"), std::string::npos);
}

TEST(HtmlExport, DecorationReachesEveryLine)
{
    PreparedReport report;
    report.pages.emplace_back();
    PreparedItem item = testing::textItem("atas\nbawah", {10, 10, 100, 40});
    item.as<TextContent>().font.underline = true;
    item.as<TextContent>().font.strikeout = true;
    report.pages[0].items.push_back(item);
    const std::string html = exportHtml(report);
    // lines are positioned blocks, which take no decoration from the item's block
    EXPECT_EQ(count(html, "text-decoration:underline line-through;"), 2u);
}

TEST(HtmlExport, ClippedTextIsCutAtItsBox)
{
    PreparedReport report;
    report.pages.emplace_back();
    PreparedItem clipped = testing::textItem("a", {10, 10, 100, 20});
    PreparedItem free = testing::textItem("b", {10, 40, 100, 20});
    free.as<TextContent>().clip = false;
    report.pages[0].items = {clipped, free};
    const std::string html = exportHtml(report);
    const std::string body = html.substr(html.find("<body>"));
    EXPECT_EQ(count(body, "overflow:hidden;"), 1u);
    EXPECT_LT(body.find("overflow:hidden;"), body.find(">a</div>"));
}

TEST(HtmlExport, ReportWithoutPagesIsAnEmptyDocument)
{
    const std::string html = exportHtml(PreparedReport{});
    EXPECT_NE(html.find("<body>\n</body>"), std::string::npos);
    EXPECT_EQ(html.find("class=\"page\""), std::string::npos);
}

TEST(HtmlExport, HtmlParserAcceptsTheDocuments)
{
    ASSERT_TRUE(test::haveProgram("xmllint")) << "xmllint is not installed";
    test::ScratchDir dir;
    for (const auto& [name, report] :
         {std::pair{"sample.html", sampleReport()}, std::pair{"empty.html", PreparedReport{}}}) {
        const auto path = dir.path() / name;
        test::writeFile(path, exportHtml(report, {"R & D"}));
        const auto result = test::runCommand("xmllint --html --noout " + test::shellQuote(path.string()));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output, "") << name;
    }
}

// ---- what a browser shows ------------------------------------------------------

TEST(HtmlExport, ChromiumRendersThePage)
{
    ASSERT_TRUE(testing::haveChromium()) << "chromium is not installed";
    const testing::Image image = testing::screenshot(exportHtml(sampleReport()));
    ASSERT_EQ(image.width, 900) << image.log;
    ASSERT_EQ(image.height, 1200);

    // the blue cell at its size, inside its red frame; the page is placed by the browser,
    // so everything else is measured from the cell
    const Rect blue = findColour(image, 0, 0, 255);
    ASSERT_GT(blue.w, 0) << "no blue cell";
    EXPECT_NEAR(blue.w, testing::kBlueBox.w - 2, 2);
    EXPECT_NEAR(blue.h, testing::kBlueBox.h - 2, 2);
    const int left = int(blue.x) - 1 - int(testing::kBlueBox.x);
    const int top = int(blue.y) - 1 - int(testing::kBlueBox.y);
    EXPECT_TRUE(image.is(int(blue.x) - 1, int(blue.y) + 10, 255, 0, 0, 40)) << "left frame";
    EXPECT_TRUE(image.is(int(blue.x) + 10, int(blue.bottom()), 255, 0, 0, 40)) << "bottom frame";

    // white text drawn on the right of the blue cell, none on its left
    int whiteRight = 0, whiteLeft = 0;
    for (int y = int(blue.y); y < int(blue.bottom()); ++y)
        for (int x = int(blue.x); x < int(blue.right()); ++x)
            if (image.is(x, y, 255, 255, 255, 60))
                ++(x > blue.x + blue.w / 2 ? whiteRight : whiteLeft);
    EXPECT_GT(whiteRight, 30);
    EXPECT_EQ(whiteLeft, 0);

    // the title's ink lies in its box
    int titleInk = 0;
    for (int y = top + 38; y < top + 68; ++y)
        for (int x = left + 38; x < left + 438; ++x)
            if (image.is(x, y, 0, 0, 0, 100))
                ++titleInk;
    EXPECT_GT(titleInk, 100);

    // the horizontal rule
    EXPECT_TRUE(image.is(left + 400, top + 160, 0, 0, 0, 80));

    // the picture and the shape are not drawn: their boxes stay white
    for (int y = top + 102; y < top + 198; y += 4)
        for (int x = left + 502; x < left + 680; x += 4)
            ASSERT_TRUE(image.is(x, y, 255, 255, 255, 0)) << "ink at " << x - left << "," << y - top;

    // the watermark shows in light grey, and behind the green cell it crosses
    const Rect grey = findColour(image, 211, 211, 211);
    EXPECT_GT(grey.w, 100);
    EXPECT_GT(grey.h, 100);
    const Rect green = findColour(image, 0, 255, 0);
    EXPECT_NEAR(green.w, testing::kGreenBox.w, 1);
    EXPECT_NEAR(green.h, testing::kGreenBox.h, 1);
    EXPECT_NEAR(green.x - left, testing::kGreenBox.x, 1);
    for (int y = int(green.y); y < int(green.bottom()); ++y)
        for (int x = int(green.x); x < int(green.right()); ++x)
            ASSERT_TRUE(image.is(x, y, 0, 255, 0, 0)) << "watermark over the cell at " << x << "," << y;
    const bool greyAroundGreen = grey.x < green.x && grey.right() > green.right();
    EXPECT_TRUE(greyAroundGreen);
}

}  // namespace
}  // namespace pt::engine
