// Barcodes drawn from our primitives are read back by a real scanner (zbarimg).

#include <gtest/gtest.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "engine/graphics/barcode.h"
#include "support/missing_tool.h"

namespace pt::engine {
namespace {

namespace fs = std::filesystem;

// The scan test is skipped when nothing exists at this path.
constexpr const char* kScanner = "/usr/bin/zbarimg";
// Blank margin in pixels on every side, because scanners need white space around a symbol to find
// its edges.
constexpr double kQuietZone = 40;

// Paints the symbol's bars black on white with a quiet zone around it.
void paint(const BarcodeContent& code, const Rect& box, const fs::path& png)
{
    // The image is the box plus both margins. Bar coordinates are moved by -box.x, -box.y and then
    // +kQuietZone, so the box's corner lands at (40, 40).
    const int width = static_cast<int>(box.w + 2 * kQuietZone),
              height = static_cast<int>(box.h + 2 * kQuietZone);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // With antialiasing off, bar edges are pure black or white, not grey.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const Rect& bar : code.bars)
        cairo_rectangle(cr, bar.x - box.x + kQuietZone, bar.y - box.y + kQuietZone, bar.w, bar.h);
    // One fill paints every rectangle added to the path above.
    cairo_fill(cr);
    cairo_surface_write_to_png(surface, png.c_str());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

std::string scan(const fs::path& png)
{
    const fs::path out = png.string() + ".txt";
    const std::string command =
        std::string(kScanner) + " --raw -q '" + png.string() + "' > '" + out.string() + "'";
    // A failed run returns a marker that no expected value equals, so the comparison fails.
    if (std::system(command.c_str()) != 0)
        return "<unreadable>";
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Trailing line breaks from the scanner output are removed before comparing.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

struct ScanCase {
    const char* barType;
    const char* data;
    double zoom;
    double wideBarRatio;
    const char* expected;
};

TEST(BarcodeScan, ScannerReadsWhatWeDraw)
{
    if (!fs::exists(kScanner))
        PT_MISSING() << "zbarimg is not installed";
    // A random suffix keeps concurrent runs from sharing a directory.
    const fs::path dir = fs::temp_directory_path() / ("pt_scan_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    FontLibrary fonts;
    TextLayouter layouter(fonts);
    // The EAN and UPC rows expect one more digit than they pass, because those symbols carry a
    // check digit even with calcCheckSum off. UPC-A comes back with a leading 0.
    const ScanCase cases[] = {
        {"bcCodeEAN13", "590123412345", 2, 2, "5901234123457"},
        {"bcCodeEAN8", "9638507", 2, 2, "96385074"},
        {"bcCodeUPC_A", "03600029145", 2, 2, "0036000291452"},  // read as EAN-13
        {"bcCode128", "Anggaran-2021", 2, 2, "Anggaran-2021"},
        {"bcCode39", "R01-2021", 2, 2, "R01-2021"},
        {"bcCode39", "R01-2021", 2, 2.5, "R01-2021"},
        {"bcCode39", "R01-2021", 2, 3, "R01-2021"},
        {"bcCode_2_5_interleaved", "12345670", 2, 3, "12345670"},
        {"bcCode93", "ABC-93", 2, 2, "ABC-93"},
        {"bcCodeCodabar", "A1234B", 2, 2.5, "A1234B"},
        {"bcCodeQR", "https://example.org/anggaran?id=B17", 1, 2, "https://example.org/anggaran?id=B17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.barType) + " ratio " + std::to_string(c.wideBarRatio));
        BarcodeSpec barcode;
        barcode.barType = c.barType;
        barcode.data = c.data;
        barcode.zoom = c.zoom;
        barcode.wideBarRatio = c.wideBarRatio;
        // calcCheckSum and showText are off, so the scanned text equals the data and no text is
        // drawn.
        barcode.calcCheckSum = false;
        barcode.showText = false;
        const bool twoD = isTwoDimensional(c.barType);
        // 2-D symbols get a fixed 200 px square; linear ones use their natural width, rounded up
        // so that no bar is cut.
        const double width = twoD ? 200 : naturalBarcodeSize(barcode).width;
        const Rect box{100, 50, std::ceil(width), twoD ? 200.0 : 80.0};
        const BarcodeContent code = renderBarcode(barcode, box, layouter);
        // The ratio is part of the file name, so the three Code 39 rows write separate images.
        const fs::path png = dir / (std::string(c.barType) + std::to_string(c.wideBarRatio) + ".png");
        paint(code, box, png);
        EXPECT_EQ(scan(png), c.expected);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pt::engine
