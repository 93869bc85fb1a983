// The JPEG pages and the PDF pages are drawn from the same prepared items by two
// different back ends; a raster of each must show the same page.

#include "engine/export/jpeg/jpeg_export.h"
#include "engine/export/pdf/pdf_export.h"
#include "engine/graphics/picture.h"
#include "engine/text/text_layouter.h"

#include "../pdf/document_settings.h"
#include "decoded_image.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace pt::engine {
namespace {

using Pixels = test_raster::Image;
using test_raster::decodeJpeg;
using test_raster::readPpm;

// Returns an item with only its name, box and laid-out content set. Frame, fill and the watermark
// flag stay at their defaults, so the caller changes them afterwards.
PreparedItem memo(TextLayouter& layouter, std::string name, Rect box, std::string text, TextStyle style)
{
    PreparedItem item;
    item.name = std::move(name);
    item.box = box;
    item.content = layouter.layoutContent(text, style, box);
    return item;
}

// Builds one page that mixes the hard cases: a large pale watermark turned 45 degrees, a bold
// centred title, twelve rows of framed names with striped fills and right-aligned amounts, and a
// 2-unit rule beneath. The title runs from 38 to 38 + 718 = 756, which is where the rule ends.
PreparedReport draftBudgetPage(TextLayouter& layouter)
{
    PreparedPage page;
    TextStyle watermark;
    watermark.font.size = 128;
    watermark.font.color = Color::rgb(0xF0, 0xF0, 0xF0);
    watermark.hAlign = HAlign::Center;
    watermark.vAlign = VAlign::Center;
    watermark.rotation = 45;
    // The box starts above the page top (negative y) and is much taller than wide, so the turned
    // word can run across the page. The flag is set after memo() because memo() leaves it unset.
    page.items.push_back(memo(layouter, "wtrMark1", {37.8, -162.2, 718.1, 1046.9}, "Draft", watermark));
    page.items.back().watermark = true;

    TextStyle title;
    title.font.size = 16;
    title.font.bold = true;
    title.hAlign = HAlign::Center;
    page.items.push_back(
        memo(layouter, "Title", {38, 40, 718, 32}, "Laporan Realisasi Anggaran 2025", title));

    TextStyle cell;
    cell.font.size = 10;
    // Rows sit 22 units apart from y = 100, so the last row (r = 11) starts at 342 and ends at
    // 364, above the rule at 380.
    for (int r = 0; r < 12; ++r) {
        double y = 100 + r * 22;
        PreparedItem name = memo(layouter, "Name" + std::to_string(r), {38, y, 400, 22},
                                 "Belanja barang dan jasa kegiatan " + std::to_string(r + 1), cell);
        name.frame.left = name.frame.top = name.frame.right = name.frame.bottom = true;
        // Only odd rows get the fill, so six of the twelve names are striped.
        if (r % 2)
            name.fill = Color::rgb(0xE8, 0xF0, 0xFF);
        page.items.push_back(name);
        // Copied from cell, so the amounts keep the 10-point size and differ only in alignment.
        TextStyle amount = cell;
        amount.hAlign = HAlign::Right;
        // Each amount is 1500 times the row number plus ".000". Row 5 reads "Rp. 9000.000", and
        // that is the item the second test removes.
        page.items.push_back(memo(layouter, "Amount" + std::to_string(r), {438, y, 200, 22},
                                  "Rp. " + std::to_string(1500 * (r + 1)) + ".000", amount));
    }
    PreparedItem rule;
    rule.name = "Rule";
    LineContent line;
    line.from = {38, 380};
    line.to = {756, 380};
    line.stroke.width = 2;
    rule.content = line;
    page.items.push_back(rule);

    PreparedReport report;
    report.pages.push_back(std::move(page));
    return report;
}

// Ink pixels (grey below 128) of one raster with no ink pixel within one pixel in the
// other raster, counted both ways. The two back ends antialias edges differently
// (poppler's rasterizer darkens them with a gamma) and JPEG adds ringing, which moves
// the ink border by at most a pixel; a text drawn in one raster and not in the other,
// or drawn elsewhere, leaves all of its ink unmatched.
std::size_t unmatchedInk(const Pixels& a, const Pixels& b)
{
    // Grey uses the 299/587/114 luma weights in integer thousandths. Pure red (255, 0, 0) gives 76
    // and counts as ink; the 0xF0 watermark gives 240 and the E8F0FF stripe gives 239, so neither
    // ever counts.
    auto inked = [](const Pixels& p, int x, int y) {
        std::size_t i = (std::size_t(y) * p.width + x) * 3;
        return (p.rgb[i] * 299 + p.rgb[i + 1] * 587 + p.rgb[i + 2] * 114) / 1000 < 128;
    };
    // Checks the 3 x 3 block around (x, y), cut at the raster's edges. A border shifted one pixel
    // in any direction, diagonals included, still matches.
    auto inkNear = [&](const Pixels& p, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < p.width && ny < p.height && inked(p, nx, ny))
                    return true;
            }
        return false;
    };
    std::size_t count = 0;
    // Both directions are counted in one pass over a's size, which needs b to be the same size;
    // callers assert that first. A pixel inked in both rasters adds nothing.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (inked(a, x, y) && !inkNear(b, x, y))
                ++count;
            if (inked(b, x, y) && !inkNear(a, x, y))
                ++count;
        }
    return count;
}

class JpegMatchesPdf : public ::testing::Test {
protected:
    // Exports the shared page to PDF once per test and rasterises it with pdftoppm at 96 dpi. With
    // no output root, pdftoppm writes the single page to standard output, which readPpm parses.
    void SetUp() override
    {
        ASSERT_TRUE(test::haveProgram("pdftoppm")) << "pdftoppm is not installed";
        report_ = draftBudgetPage(layouter_);
        auto pdfFile = dir_.path() / "page.pdf";
        test::writeFile(pdfFile, exportPdf(report_, testing::documentSettings(std::time_t(0))));
        auto ppm = test::runCommand("pdftoppm -r 96 -singlefile " + test::shellQuote(pdfFile.string()));
        ASSERT_EQ(ppm.exitCode, 0) << ppm.output;
        fromPdf_ = readPpm(ppm.output);
    }

    // fonts_ must stay declared before layouter_. Members are built in declaration order, and
    // layouter_ is constructed from fonts_.
    FontLibrary fonts_;
    TextLayouter layouter_{fonts_};
    // Built in SetUp. A test may edit it after fromPdf_ is drawn, so fromPdf_ always shows the
    // unedited page.
    PreparedReport report_;
    test::ScratchDir dir_;
    Pixels fromPdf_;
};

// Measured on this page: no unmatched ink pixel between the two back ends; one
// missing 10-point amount alone leaves about 220.
constexpr std::size_t kMostUnmatchedInk = 40;

TEST_F(JpegMatchesPdf, RastersOfBothOutputsAgree)
{
    Pixels fromJpeg = decodeJpeg(exportJpeg(report_));
    // The sizes are asserted before unmatchedInk, which indexes both rasters with the same
    // coordinates.
    ASSERT_EQ(fromPdf_.width, fromJpeg.width);
    ASSERT_EQ(fromPdf_.height, fromJpeg.height);
    std::size_t inked = 0;
    // Counts channel bytes, not pixels: one black pixel adds 3. The floor guards against a blank
    // PDF raster passing with zero unmatched ink.
    for (unsigned char v : fromPdf_.rgb)
        inked += v < 128;
    EXPECT_GT(inked, 10000u) << "the PDF raster shows nothing";
    std::size_t unmatched = unmatchedInk(fromPdf_, fromJpeg);
    std::printf("unmatched ink pixels: %zu\n", unmatched);
    EXPECT_LE(unmatched, kMostUnmatchedInk);
}

TEST_F(JpegMatchesPdf, AMissingTextIsNoticed)
{
    auto& items = report_.pages[0].items;
    // Only the JPEG side loses Amount5. fromPdf_ was drawn in SetUp with it, so the gap measured
    // is that one text's ink.
    std::erase_if(items, [](const PreparedItem& i) { return i.name == "Amount5"; });
    std::size_t unmatched = unmatchedInk(fromPdf_, decodeJpeg(exportJpeg(report_)));
    std::printf("unmatched ink pixels without one amount: %zu\n", unmatched);
    EXPECT_GT(unmatched, kMostUnmatchedInk);
}

// Every item kind that is drawn from paths, one page per kind: both back ends must put
// the same ink on the page. Before the painters shared one geometry a cross mark in a
// 120 x 60 box inked 44 x 44 px in the PDF and 98 x 42 px in the JPEG.
PreparedItem itemAt(Rect box, ItemContent content)
{
    // Sets only box and content; name, frame and fill stay default for the caller.
    PreparedItem item;
    item.box = box;
    item.content = std::move(content);
    return item;
}

// Puts the items on a one-page report with a fixed paper size, so both exporters size their
// rasters from the same page.
PreparedReport pageOf(std::vector<PreparedItem> items)
{
    PreparedPage page;
    page.paperWidth = 120;
    page.paperHeight = 100;
    page.items = std::move(items);
    PreparedReport report;
    report.pages.push_back(std::move(page));
    return report;
}

std::vector<std::pair<std::string, PreparedReport>> pagesOfEveryKind()
{
    const Color ink = Color::rgb(20, 20, 20);
    std::vector<std::pair<std::string, PreparedReport>> pages;

    std::vector<PreparedItem> lines;
    const LineStyle styles[] = {LineStyle::Solid,   LineStyle::Dash,       LineStyle::Dot,
                                LineStyle::DashDot, LineStyle::DashDotDot, LineStyle::Double};
    for (int i = 0; i < 6; ++i) {
        LineContent line;
        line.from = {30, 30.0 + 40 * i};
        line.to = {300, 50.0 + 40 * i};
        line.stroke = {2, ink, styles[i]};
        line.arrowEnd = i % 2 == 0;
        line.arrowStart = i % 3 == 0;
        line.arrowSolid = i % 4 == 0;
        lines.push_back(itemAt({30, 30.0 + 40 * i, 270, 20}, line));
    }
    pages.emplace_back("lines and arrow heads", pageOf(std::move(lines)));

    std::vector<PreparedItem> frames;
    // Three frames per row, 130 apart, in two rows 150 apart. Widths cycle 1, 2, 3, and each frame
    // takes its own line style, so all six styles appear once.
    for (int i = 0; i < 6; ++i) {
        PreparedItem box = itemAt({40.0 + (i % 3) * 130, 40.0 + (i / 3) * 150, 100, 90}, TextContent{});
        Frame& f = box.frame;
        f.left = f.top = f.right = f.bottom = true;
        f.leftLine = f.topLine = f.rightLine = f.bottomLine = Stroke{1.0 + i % 3, ink, styles[i]};
        // Only frame 4 (dash-dot-dot, width 2) gets a shadow and a fill, so the shadow is checked
        // against a filled box.
        if (i == 4) {
            f.shadowWidth = 6;
            f.shadowColor = ink;
            box.fill = Color::rgb(90, 90, 90);
        }
        frames.push_back(box);
    }
    pages.emplace_back("frames, fill and shadow", pageOf(std::move(frames)));

    std::vector<PreparedItem> shapes;
    const ShapeKind kinds[] = {ShapeKind::Rectangle, ShapeKind::RoundRectangle, ShapeKind::Ellipse,
                               ShapeKind::Triangle,  ShapeKind::Diamond,        ShapeKind::Diagonal1,
                               ShapeKind::Diagonal2};
    // Four shapes per row, each with a 3-unit stroke. Only the ellipse (i = 2) is filled, and only
    // Diagonal2 (i = 6) is dashed.
    for (int i = 0; i < 7; ++i) {
        ShapeContent shape;
        shape.kind = kinds[i];
        shape.stroke = {3, ink, i == 6 ? LineStyle::Dash : LineStyle::Solid};
        if (i == 2)
            shape.fill = Color::rgb(60, 60, 60);
        shapes.push_back(itemAt({30.0 + (i % 4) * 100, 30.0 + (i / 4) * 120, 80, 60}, shape));
    }
    pages.emplace_back("shapes", pageOf(std::move(shapes)));

    std::vector<PreparedItem> checks;
    const CheckStyle marks[] = {CheckStyle::Cross, CheckStyle::Check, CheckStyle::LineCross,
                                CheckStyle::Plus};
    // The four mark styles each appear twice: in 40 x 40 squares and in 90 x 45 boxes. A mark
    // scaled wrongly in a box that is not square therefore shows up as unmatched ink.
    for (int i = 0; i < 8; ++i) {
        CheckBoxContent check;
        check.checked = true;
        check.checkStyle = marks[i % 4];
        check.checkColor = ink;
        const Rect box = i < 4 ? Rect{30.0 + i * 90, 30, 40, 40} : Rect{30.0 + (i - 4) * 100, 120, 90, 45};
        checks.push_back(itemAt(box, check));
    }
    pages.emplace_back("check marks", pageOf(std::move(checks)));

    BarcodeContent code;
    code.barColor = ink;
    // Thirty bars 5 units apart with widths cycling 1, 2, 3, then eight hexagons and two
    // concentric rings. Straight, hexagonal and round modules are all drawn in one item.
    for (int i = 0; i < 30; ++i)
        code.bars.push_back({30.0 + i * 5, 30, 1.0 + i % 3, 60});
    for (int i = 0; i < 8; ++i)
        code.hexagons.push_back({{40.0 + i * 12, 150}, 10});
    code.rings = {{{300, 150}, 30, 5}, {{300, 150}, 15, 5}};
    pages.emplace_back("barcode modules", pageOf({itemAt({30, 30, 350, 200}, code)}));
    return pages;
}

TEST(JpegMatchesPdfPerKind, EveryDrawnKindInksTheSamePixels)
{
    ASSERT_TRUE(test::haveProgram("pdftoppm")) << "pdftoppm is not installed";
    test::ScratchDir dir;
    // One scratch file name serves every kind, and each PDF overwrites the last before pdftoppm
    // reads it. SCOPED_TRACE tags each failure with the kind's name.
    for (auto& [kind, report] : pagesOfEveryKind()) {
        SCOPED_TRACE(kind);
        const auto pdfFile = dir.path() / "kind.pdf";
        test::writeFile(pdfFile, exportPdf(report, testing::documentSettings(std::time_t(0))));
        const auto ppm = test::runCommand("pdftoppm -r 96 -singlefile " + test::shellQuote(pdfFile.string()));
        ASSERT_EQ(ppm.exitCode, 0) << ppm.output;
        const Pixels fromPdf = readPpm(ppm.output);
        const Pixels fromJpeg = decodeJpeg(exportJpeg(report));
        ASSERT_EQ(fromPdf.width, fromJpeg.width);
        ASSERT_EQ(fromPdf.height, fromJpeg.height);
        std::size_t inked = 0;
        // Here only the red byte of each pixel is tested, so each dark pixel counts once.
        for (std::size_t i = 0; i + 2 < fromPdf.rgb.size(); i += 3)
            inked += fromPdf.rgb[i] < 128;
        EXPECT_GT(inked, 500u) << "the PDF raster shows nothing";
        const std::size_t unmatched = unmatchedInk(fromPdf, fromJpeg);
        std::printf("%s: %zu ink pixels, %zu unmatched\n", kind.c_str(), inked, unmatched);
        // The tolerance grows with the page's ink: 2% plus 10. For example, 5000 inked pixels
        // allow 110 unmatched.
        EXPECT_LE(unmatched, inked / 50 + 10);
    }
}

// A picture with a transparent colour shows what lies beneath it in both outputs.
TEST(JpegMatchesPdfPerKind, TransparentPictureColourShowsTheFillBeneath)
{
    ASSERT_TRUE(test::haveProgram("pdftoppm")) << "pdftoppm is not installed";
    auto raster = std::make_shared<Raster>();
    raster->width = raster->height = 40;
    raster->rgba.assign(40 * 40 * 4, 255);  // white, with a black square in its middle
    // Rows and columns 15 to 24 make a 10 x 10 black square. Only the three colour bytes are
    // zeroed, and alpha stays 255.
    for (int y = 15; y < 25; ++y)
        for (int x = 15; x < 25; ++x)
            for (int c = 0; c < 3; ++c)
                raster->rgba[(std::size_t(y) * 40 + x) * 4 + c] = 0;
    // A blue-filled item under the picture's box. The picture is listed after it so that it is
    // drawn on top.
    PreparedItem under;
    under.box = {100, 100, 200, 200};
    under.fill = Color::rgb(0, 0, 160);
    under.content = TextContent{};
    PictureContent picture;
    picture.picture = withTransparentColor(rasterPicture(raster), Color::rgb(255, 255, 255));
    picture.placement = {100, 100, 200, 200};
    const PreparedReport report = pageOf({under, itemAt({100, 100, 200, 200}, picture)});

    test::ScratchDir dir;
    const auto pdfFile = dir.path() / "transparent.pdf";
    test::writeFile(pdfFile, exportPdf(report, testing::documentSettings(std::time_t(0))));
    const auto ppm = test::runCommand("pdftoppm -r 96 -singlefile " + test::shellQuote(pdfFile.string()));
    ASSERT_EQ(ppm.exitCode, 0) << ppm.output;
    const Pixels fromPdf = readPpm(ppm.output);
    const Pixels fromJpeg = decodeJpeg(exportJpeg(report));
    // The 200-unit box holds the 40-pixel image at 5 units per source pixel. Point (120, 120) maps
    // to source pixel 4, which is white, so it must show the blue (0, 0, 160). The square covers
    // 175 to 225, so (200, 200) stays black in both rasters.
    for (const Pixels* p : {&fromPdf, &fromJpeg}) {
        auto at = [&](int x, int y) {
            const std::size_t i = (std::size_t(y) * p->width + x) * 3;
            return std::array<int, 3>{p->rgb[i], p->rgb[i + 1], p->rgb[i + 2]};
        };
        const auto corner = at(120, 120), middle = at(200, 200);
        EXPECT_LT(corner[0], 40) << "the white of the picture shows the blue fill";
        EXPECT_GT(corner[2], 120);
        EXPECT_LT(middle[0] + middle[1] + middle[2], 90) << "the black square stays";
    }
}

}  // namespace
}  // namespace pt::engine
