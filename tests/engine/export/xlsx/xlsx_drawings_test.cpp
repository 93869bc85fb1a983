// Pictures and barcodes reach the workbook as drawings at their places on the page, as
// a spreadsheet library and LibreOffice read them.

#include "engine/export/xlsx/xlsx_export.h"

#include "engine/export/xlsx/sheet_items.h"
#include "support/process.h"
#include "support/workbook_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace pt::engine {
namespace {

using sheet_items::textItem;

PreparedItem pictureItem(Rect box)
{
    auto raster = std::make_shared<Raster>();
    raster->width = raster->height = 2;
    raster->rgba = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 0, 0, 0, 255};
    PreparedItem item;
    item.name = "Logo";
    item.box = box;
    PictureContent picture;
    picture.picture = rasterPicture(raster);
    picture.placement = box;
    item.content = picture;
    return item;
}

PreparedItem barcodeItem(Rect box)
{
    PreparedItem item;
    item.name = "Kode";
    item.box = box;
    BarcodeContent code;
    for (int i = 0; i < 20; ++i)
        code.bars.push_back({box.x + 5 + 6.0 * i, box.y + 2, i % 3 ? 2.0 : 4.0, box.h - 4});
    code.data = "8991234567890";
    code.symbology = "EAN-13";
    item.content = code;
    return item;
}

PreparedReport pageWithPictures(int pages)
{
    PreparedReport report;
    for (int p = 0; p < pages; ++p) {
        PreparedPage page;
        const double x0 = 10 * kPxPerMm, y0 = 10 * kPxPerMm;
        page.items.push_back(textItem("A", {x0, y0, 200, 20}, "Nama barang"));
        page.items.push_back(textItem("B", {x0 + 200, y0, 200, 20}, "Harga"));
        page.items.push_back(pictureItem({240, 60, 80, 30}));
        page.items.push_back(barcodeItem({40, 100, 150, 50}));
        report.pages.push_back(std::move(page));
    }
    return report;
}

TEST(XlsxDrawings, PicturesAndBarcodesSitAtTheirPlaces)
{
    test::ScratchDir dir;
    const auto file = dir.path() / "pictures.xlsx";
    test::writeFile(file, exportXlsx(pageWithPictures(2)));
    ASSERT_EQ(test::runCommand("unzip -t " + test::shellQuote(file.string())).exitCode, 0);
    const auto book = workbook_reader::readWorkbook(file);
    ASSERT_EQ(book.pictures.size(), 4u);
    // Columns start at 37.8, 40, 190, 237.8, 240 and 320 px; rows at 37.8, 57.8, 60, 90
    // and 100 px on every page, the second page's five rows below the first's.
    std::vector<std::pair<int, int>> anchors = book.pictures;
    std::sort(anchors.begin(), anchors.end());
    const std::vector<std::pair<int, int>> expected = {{1, 4}, {1, 9}, {4, 2}, {4, 7}};
    EXPECT_EQ(anchors, expected);
    // One image file for the picture, one for the barcode: the second page shows them again.
    const auto listing = test::runCommand("unzip -l " + test::shellQuote(file.string()) + " 'xl/media/*'");
    EXPECT_NE(listing.output.find("xl/media/image2.png"), std::string::npos) << listing.output;
    EXPECT_EQ(listing.output.find("xl/media/image3.png"), std::string::npos) << listing.output;
}

TEST(XlsxDrawings, LibreOfficePrintsThePictures)
{
    test::ScratchDir dir;
    const auto file = dir.path() / "pictures.xlsx";
    test::writeFile(file, exportXlsx(pageWithPictures(1)));
    const auto printout = workbook_reader::printWithLibreOffice(file, dir.path());
    ASSERT_EQ(printout.pages, 1);
    const auto images = test::runCommand("pdfimages -list " + test::shellQuote(printout.pdf.string()));
    std::istringstream lines(images.output);
    std::string line;
    int count = -2;  // two heading lines
    while (std::getline(lines, line))
        count += !line.empty();
    EXPECT_GE(count, 2) << images.output;
}

}  // namespace
}  // namespace pt::engine
