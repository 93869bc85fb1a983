// Pages beyond PDF/A-2's 14,400 units a side: written in a larger /UserUnit, they keep
// their physical size and pass the rule checker.

#include "engine/export/pdf/pdf_export.h"
#include "engine/export/pdf/pdf_page_units.h"
#include "document_settings.h"
#include "pdf_tools.h"
#include "report_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

using namespace pt::engine;
using namespace pt::engine::pdf;
using namespace pt::engine::testing;

namespace {

constexpr std::time_t kDate = 1718000000;
const Color kWhite = Color::rgb(255, 255, 255);

struct SizeCase {
    double widthMm, heightMm;
    double userUnit;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.widthMm << " x " << c.heightMm << " mm"; }

PreparedPage pageOf(double widthMm, double heightMm)
{
    PreparedPage page;
    page.paperWidth = widthMm;
    page.paperHeight = heightMm;
    return page;
}

class PageUnitsOfSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PageUnitsOfSize, IsTheSmallestUnitThatKeepsBothSidesWithinTheLimit)
{
    const SizeCase& c = GetParam();
    const PreparedPage page = pageOf(c.widthMm, c.heightMm);
    const PageUnits units = pageUnitsOf(page);
    EXPECT_DOUBLE_EQ(units.userUnit, c.userUnit);
    // Within the limit as written (four decimals), the same size in points.
    EXPECT_LE(std::round(units.width * 1e4) / 1e4, kLargestPageUnits);
    EXPECT_LE(std::round(units.height * 1e4) / 1e4, kLargestPageUnits);
    EXPECT_NEAR(units.width * units.userUnit, page.widthPx() * kPtPerPx, 1e-6);
    EXPECT_NEAR(units.height * units.userUnit, page.heightPx() * kPtPerPx, 1e-6);
    EXPECT_DOUBLE_EQ(units.perPx(), kPtPerPx / c.userUnit);
    // One step (1e-6) smaller would leave the longer side beyond the limit.
    if (c.userUnit > 1) {
        const double longer = std::max(page.widthPx(), page.heightPx()) * kPtPerPx;
        EXPECT_GT(longer / (c.userUnit - 1e-6), kLargestPageUnits);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PageUnitsOfSize,
                         ::testing::Values(SizeCase{210, 297, 1}, SizeCase{297, 210, 1},
                                           // The engine's 3.77953 px a mm: 5079.98 mm is just within 14400
                                           // pt, 5080 mm just beyond.
                                           SizeCase{5079.98, 297, 1}, SizeCase{5080, 297, 1.000001},
                                           SizeCase{297, 5080, 1.000001}, SizeCase{5080.5, 10, 1.0001},
                                           SizeCase{5300, 300, 1.043308}, SizeCase{300, 6000, 1.181104},
                                           SizeCase{100000, 100000, 19.685053}));

// Page facts as pikepdf reads them: "UserUnit MediaBox" per page.
std::vector<std::string> pageBoxes(const std::filesystem::path& pdf)
{
    const ToolResult r = runTool(
        "/usr/bin/python3 -c 'import pikepdf, sys\n"
        "pdf = pikepdf.open(sys.argv[1])\n"
        "for p in pdf.pages:\n"
        "    print(p.obj.get(\"/UserUnit\", 1), [float(v) for v in p.obj.MediaBox])' " +
        quote(pdf));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> lines;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

PreparedItem fillItem(const std::string& name, Rect box, Color color)
{
    PreparedItem item;
    item.name = name;
    item.box = box;
    item.fill = color;
    TextContent text;
    item.content = text;
    return item;
}

// A strip 5.3 m long with marks near both ends, then an A4 page.
PreparedReport longStripReport(const std::shared_ptr<const FaceRef>& sans)
{
    PreparedReport report;
    PreparedPage strip = pageOf(5300, 60);
    strip.background = kWhite;
    strip.items.push_back(fillItem("Start", {100, 50, 200, 60}, Color::rgb(255, 0, 0)));
    strip.items.push_back(fillItem("End", {19700, 50, 200, 60}, Color::rgb(0, 0, 255)));
    strip.items.push_back(textItem("Judul", {400, 60, 600, 40}, "Rekapitulasi Anggaran", sans, 14));
    strip.outline.push_back({"Akhir", 0, 150});
    report.pages.push_back(strip);
    report.pages.push_back(pageOf(210, 297));
    return report;
}

class LongPage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sans) << "Liberation Sans is needed"; }
    std::shared_ptr<const FaceRef> sans = findFace("Liberation Sans");
};

TEST_F(LongPage, IsWrittenInAUserUnitAndPassesTheChecks)
{
    const auto path = writeFile("long-strip.pdf", exportPdf(longStripReport(sans), documentSettings(kDate)));

    const std::vector<std::string> boxes = pageBoxes(path);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "1.043308 [0.0, 0.0, 14399.9967, 163.0188]");
    EXPECT_EQ(boxes[1], "1 [0.0, 0.0, 595.276, 841.8903]");

    const ToolResult qpdf = runTool("qpdf --check " + quote(path));
    EXPECT_EQ(qpdf.exitCode, 0) << qpdf.output;

    const auto checker = std::filesystem::path(PT_SOURCE_DIR) / "../shared/tools/pdfa/check_pdfa2a.py";
    ASSERT_TRUE(std::filesystem::exists(checker)) << checker;
    const ToolResult rules = runTool("/usr/bin/python3 " + quote(checker) + " " + quote(path));
    EXPECT_EQ(rules.exitCode, 0) << rules.output;
    EXPECT_EQ(rules.output.find("6.1.13-11"), std::string::npos) << rules.output;
}

// pdftoppm (poppler 22) draws a page in default units, ignoring /UserUnit: at 96 dpi
// times the unit it draws the physical page at 96 dpi, so the page must come out at its
// size in px and every mark on the pixels of its page px.
TEST_F(LongPage, RendersAtItsPhysicalSize)
{
    const auto path =
        writeFile("long-strip-render.pdf", exportPdf(longStripReport(sans), documentSettings(kDate)));
    const PageUnits units = pageUnitsOf(pageOf(5300, 60));
    const Rendered r = renderPage(path, 1, 96 * units.userUnit);
    ASSERT_TRUE(r.valid());
    // 5300 x 60 mm: 20031.5 x 226.8 px, whole pixels counted up.
    EXPECT_EQ(r.width, 20032);
    EXPECT_EQ(r.height, 227);
    struct Mark {
        const char* what;
        int x, y;
        Color expected;
    };
    for (const Mark& m :
         {Mark{"start", 200, 80, Color::rgb(255, 0, 0)}, Mark{"before start", 96, 80, kWhite},
          Mark{"end", 19800, 80, Color::rgb(0, 0, 255)},
          Mark{"end's left edge", 19703, 80, Color::rgb(0, 0, 255)}, Mark{"before end", 19696, 80, kWhite},
          Mark{"after end", 19904, 80, kWhite}, Mark{"below end", 19800, 114, kWhite}}) {
        const Color c = r.at(m.x, m.y);
        EXPECT_TRUE(std::abs(c.r - m.expected.r) <= 40 && std::abs(c.g - m.expected.g) <= 40 &&
                    std::abs(c.b - m.expected.b) <= 40)
            << m.what << " at " << m.x << "," << m.y << ": " << int(c.r) << "," << int(c.g) << ","
            << int(c.b);
    }
}

}  // namespace
