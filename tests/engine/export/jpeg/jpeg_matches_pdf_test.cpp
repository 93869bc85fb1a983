// The JPEG pages and the PDF pages are drawn from the same prepared items by two
// different back ends; a raster of each must show the same page.

#include "engine/export/jpeg/jpeg_export.h"
#include "engine/export/pdf/pdf_export.h"
#include "engine/text/text_layouter.h"

#include "../pdf/document_settings.h"
#include "decoded_image.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace pt::engine {
namespace {

using Pixels = test_raster::Image;
using test_raster::decodeJpeg;
using test_raster::readPpm;

PreparedItem memo(TextLayouter& layouter, std::string name, Rect box, std::string text,
                  TextStyle style)
{
    PreparedItem item;
    item.name = std::move(name);
    item.box = box;
    item.content = layouter.layoutContent(text, style, box);
    return item;
}

PreparedReport draftBudgetPage(TextLayouter& layouter)
{
    PreparedPage page;
    TextStyle watermark;
    watermark.font.size = 128;
    watermark.font.color = Color::rgb(0xF0, 0xF0, 0xF0);
    watermark.hAlign = HAlign::Center;
    watermark.vAlign = VAlign::Center;
    watermark.rotation = 45;
    page.items.push_back(memo(layouter, "wtrMark1", {37.8, -162.2, 718.1, 1046.9}, "Draft", watermark));
    page.items.back().watermark = true;

    TextStyle title;
    title.font.size = 16;
    title.font.bold = true;
    title.hAlign = HAlign::Center;
    page.items.push_back(memo(layouter, "Title", {38, 40, 718, 32}, "Laporan Realisasi Anggaran 2025", title));

    TextStyle cell;
    cell.font.size = 10;
    for (int r = 0; r < 12; ++r) {
        double y = 100 + r * 22;
        PreparedItem name = memo(layouter, "Name" + std::to_string(r), {38, y, 400, 22},
                                 "Belanja barang dan jasa kegiatan " + std::to_string(r + 1), cell);
        name.frame.left = name.frame.top = name.frame.right = name.frame.bottom = true;
        if (r % 2) name.fill = Color::rgb(0xE8, 0xF0, 0xFF);
        page.items.push_back(name);
        TextStyle amount = cell;
        amount.hAlign = HAlign::Right;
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
    auto inked = [](const Pixels& p, int x, int y) {
        std::size_t i = (std::size_t(y) * p.width + x) * 3;
        return (p.rgb[i] * 299 + p.rgb[i + 1] * 587 + p.rgb[i + 2] * 114) / 1000 < 128;
    };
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
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (inked(a, x, y) && !inkNear(b, x, y)) ++count;
            if (inked(b, x, y) && !inkNear(a, x, y)) ++count;
        }
    return count;
}

class JpegMatchesPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::haveProgram("pdftoppm"))
            GTEST_SKIP() << "pdftoppm is not installed";
        report_ = draftBudgetPage(layouter_);
        auto pdfFile = dir_.path() / "page.pdf";
        test::writeFile(pdfFile, exportPdf(report_, testing::documentSettings(std::time_t(0))));
        auto ppm = test::runCommand("pdftoppm -r 96 -singlefile " + test::shellQuote(pdfFile.string()));
        ASSERT_EQ(ppm.exitCode, 0) << ppm.output;
        fromPdf_ = readPpm(ppm.output);
    }

    FontLibrary fonts_;
    TextLayouter layouter_{fonts_};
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
    ASSERT_EQ(fromPdf_.width, fromJpeg.width);
    ASSERT_EQ(fromPdf_.height, fromJpeg.height);
    std::size_t inked = 0;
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
    std::erase_if(items, [](const PreparedItem& i) { return i.name == "Amount5"; });
    std::size_t unmatched = unmatchedInk(fromPdf_, decodeJpeg(exportJpeg(report_)));
    std::printf("unmatched ink pixels without one amount: %zu\n", unmatched);
    EXPECT_GT(unmatched, kMostUnmatchedInk);
}

}  // namespace
}  // namespace pt::engine
