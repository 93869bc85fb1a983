#include "engine/export/jpeg/jpeg_export.h"
#include "engine/text/text_layouter.h"

#include "decoded_image.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include "base/errors.h"

#include <cstdlib>
#include <string>
#include <memory>

namespace pt::engine {
namespace {

using test_raster::decodeJpeg;
using test_raster::Image;

// Splits a stream of JPEG images at their start and end markers.
std::vector<std::string> splitImages(const std::string& stream)
{
    std::vector<std::string> images;
    std::size_t start = 0;
    while (start < stream.size()) {
        EXPECT_EQ(stream.compare(start, 2, "\xFF\xD8"), 0) << "no start marker at " << start;
        std::size_t end = stream.find("\xFF\xD9", start + 2);
        if (end == std::string::npos)
            break;
        images.push_back(stream.substr(start, end + 2 - start));
        start = end + 2;
    }
    return images;
}

bool near(Color a, Color b, int tolerance = 24)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

PreparedPage pageWithShapes(Color fill)
{
    PreparedPage page;
    PreparedItem box;
    box.name = "Box";
    box.box = {100, 100, 200, 80};
    box.fill = fill;
    box.frame.left = box.frame.top = box.frame.right = box.frame.bottom = true;
    box.frame.leftLine = box.frame.topLine = box.frame.rightLine = box.frame.bottomLine =
        Stroke{4, Color::rgb(0, 0, 0), LineStyle::Solid};
    box.content = TextContent{};
    page.items.push_back(box);

    PreparedItem line;
    line.name = "Rule";
    LineContent lc;
    lc.from = {100, 400};
    lc.to = {500, 400};
    lc.stroke = Stroke{6, Color::rgb(0, 0, 255), LineStyle::Solid};
    line.content = lc;
    page.items.push_back(line);

    PreparedItem picture;
    picture.name = "Picture";
    picture.box = {400, 100, 100, 100};
    auto raster = std::make_shared<Raster>();
    raster->width = raster->height = 2;
    raster->rgba.assign(16, 0);
    for (int i = 0; i < 4; ++i) {
        raster->rgba[i * 4 + 1] = 200;  // green
        raster->rgba[i * 4 + 3] = 255;
    }
    PictureContent pc;
    pc.picture = rasterPicture(raster);
    pc.placement = picture.box;
    picture.content = pc;
    page.items.push_back(picture);

    PreparedItem code;
    code.name = "Barcode";
    code.box = {100, 600, 200, 60};
    BarcodeContent bc;
    bc.bars = {{100, 600, 20, 60}, {140, 600, 10, 60}};
    code.content = bc;
    page.items.push_back(code);
    return page;
}

TEST(JpegExport, OneCompleteImagePerPageAtThePageSize)
{
    PreparedReport report;
    const Color fills[] = {Color::rgb(255, 0, 0), Color::rgb(255, 255, 0), Color::rgb(0, 160, 0)};
    for (Color c : fills)
        report.pages.push_back(pageWithShapes(c));
    report.pages[2].paperWidth = 297;  // a landscape page among portrait ones
    report.pages[2].paperHeight = 210;

    auto images = splitImages(exportJpeg(report));
    ASSERT_EQ(images.size(), 3u);
    for (std::size_t p = 0; p < images.size(); ++p) {
        Image img = decodeJpeg(images[p]);
        bool landscape = p == 2;
        EXPECT_EQ(img.width, landscape ? 1123 : 794);
        EXPECT_EQ(img.height, landscape ? 794 : 1123);
        EXPECT_TRUE(near(img.at(200, 140), fills[p])) << "fill on page " << p + 1;
        EXPECT_TRUE(near(img.at(100, 140), Color::rgb(0, 0, 0))) << "frame";
        EXPECT_TRUE(near(img.at(300, 400), Color::rgb(0, 0, 255))) << "line";
        EXPECT_TRUE(near(img.at(450, 150), Color::rgb(0, 200, 0))) << "picture";
        EXPECT_TRUE(near(img.at(110, 630), Color::rgb(0, 0, 0))) << "bar";
        EXPECT_TRUE(near(img.at(130, 630), Color::rgb(255, 255, 255))) << "gap between bars";
        EXPECT_TRUE(near(img.at(700, 1000 * (landscape ? 0.7 : 1)), Color::rgb(255, 255, 255)));
    }
}

// The images go to the end of the output as they are encoded: what the output held
// stays in front, and the bytes are those of the one-string export.
TEST(JpegExport, ImagesAreAddedToTheEndOfTheOutput)
{
    PreparedReport report;
    for (Color c : {Color::rgb(255, 0, 0), Color::rgb(0, 0, 255)})
        report.pages.push_back(pageWithShapes(c));
    ByteBlocks out;
    out.append("held");
    exportJpeg(report, out);
    const std::string bytes = out.joined();
    ASSERT_TRUE(bytes.starts_with("held"));
    EXPECT_EQ(bytes.substr(4), exportJpeg(report));
    EXPECT_EQ(splitImages(bytes.substr(4)).size(), 2u);
    EXPECT_EQ(out.size(), bytes.size());
}

// One picture shared by every page (a logo) is drawn on each of them.
TEST(JpegExport, SharedPictureOnEveryPage)
{
    PreparedPage first = pageWithShapes(Color::rgb(255, 0, 0));
    PreparedReport report;
    for (int p = 0; p < 3; ++p)
        report.pages.push_back(first);  // copies share the same raster
    for (const auto& image : splitImages(exportJpeg(report)))
        EXPECT_TRUE(near(decodeJpeg(image).at(450, 150), Color::rgb(0, 200, 0)));
}

// A picture that a middle page does not show is let go there and made again when a
// later page shows it.
TEST(JpegExport, APictureReturningAfterAPageWithoutItIsDrawnAgain)
{
    const PreparedPage withPicture = pageWithShapes(Color::rgb(255, 0, 0));
    PreparedPage without = withPicture;
    std::erase_if(without.items, [](const PreparedItem& item) { return item.name == "Picture"; });
    PreparedReport report;
    report.pages = {withPicture, without, withPicture};
    const auto images = splitImages(exportJpeg(report));
    ASSERT_EQ(images.size(), 3u);
    EXPECT_TRUE(near(decodeJpeg(images[0]).at(450, 150), Color::rgb(0, 200, 0)));
    EXPECT_TRUE(near(decodeJpeg(images[1]).at(450, 150), Color::rgb(255, 255, 255)));
    EXPECT_TRUE(near(decodeJpeg(images[2]).at(450, 150), Color::rgb(0, 200, 0)));
}

// A page larger than an image can be (cairo takes at most 32767 pixels a side) is an
// export error, not a crash, and gives no bytes.
// Pages come one at a time and go when drawn: a picture made after an earlier one is
// gone may sit at that one's address, and must still be drawn as itself.
TEST(JpegExport, APictureAtAFreedPicturesAddressIsDrawnAsItself)
{
    const auto pageShowing = [](Color colour) {
        auto raster = std::make_shared<Raster>();
        raster->width = raster->height = 1;
        raster->rgba = {colour.r, colour.g, colour.b, 255};
        PreparedPage page;
        PreparedItem picture;
        picture.box = {400, 100, 100, 100};
        picture.content = PictureContent{rasterPicture(raster), picture.box, {}};
        page.items.push_back(picture);
        return page;
    };
    const Color colours[] = {Color::rgb(0, 200, 0), Color::rgb(200, 0, 0), Color::rgb(0, 0, 200)};
    JpegWriter writer;
    for (Color colour : colours)
        writer.addPage(pageShowing(colour));  // the page and its only picture go here
    const auto images = splitImages(writer.finish().joined());
    ASSERT_EQ(images.size(), 3u);
    for (std::size_t p = 0; p < images.size(); ++p)
        EXPECT_TRUE(near(decodeJpeg(images[p]).at(450, 150), colours[p])) << "page " << p + 1;
}

TEST(JpegExport, APageTooLargeForAnImageIsAnError)
{
    PreparedReport report;
    report.pages.push_back(pageWithShapes(Color::rgb(255, 0, 0)));
    report.pages[0].paperWidth = report.pages[0].paperHeight = 9000;  // 34016 pixels
    try {
        exportJpeg(report);
        FAIL() << "a page of 9000 mm was exported";
    } catch (const Exception& error) {
        // cairo's own reason follows; its wording varies between versions.
        const std::string message = error.what();
        EXPECT_TRUE(message.starts_with("Cannot create a page image of 34016 x 34016 pixels: invalid value"))
            << message;
    }
}

TEST(JpegExport, ToolsDecodeEveryImage)
{
    ASSERT_TRUE(test::haveProgram("djpeg")) << "djpeg is not installed";
    PreparedReport report;
    report.pages.push_back(pageWithShapes(Color::rgb(10, 20, 30)));
    test::ScratchDir dir;
    auto file = dir.path() / "page.jpg";
    test::writeFile(file, exportJpeg(report));
    auto r = test::runCommand("djpeg -pnm " + test::shellQuote(file.string()) + " | head -c 20");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.substr(0, 11), "P6\n794 1123");
}

// A text turned by 90 degrees in a tall box runs along the box's height; the clip is
// the box on the page, not the box turned with the text.
TEST(JpegExport, TurnedTextUsesTheWholeBox)
{
    FontLibrary fonts;
    TextLayouter layouter(fonts);
    TextStyle style;
    style.font.size = 14;
    style.rotation = 90;
    style.hAlign = HAlign::Center;
    style.vAlign = VAlign::Center;
    PreparedItem item;
    item.name = "Vertical";
    item.box = {100, 100, 30, 400};
    item.content = layouter.layoutContent("Jumlah anggaran per kegiatan", style, item.box);
    PreparedReport report;
    report.pages.emplace_back().items.push_back(item);

    Image img = decodeJpeg(exportJpeg(report));
    auto inkInRows = [&](int from, int to) {
        int ink = 0;
        for (int y = from; y < to; ++y)
            for (int x = 100; x < 130; ++x)
                ink += img.at(x, y).r < 128;
        return ink;
    };
    EXPECT_GT(inkInRows(150, 250), 20) << "upper part of the box";
    EXPECT_GT(inkInRows(350, 450), 20) << "lower part of the box";
    EXPECT_EQ(inkInRows(0, 95) + inkInRows(505, 600), 0) << "nothing outside the box";
}

TEST(JpegExport, NoPagesGiveNoBytes) { EXPECT_TRUE(exportJpeg(PreparedReport{}).empty()); }

}  // namespace
}  // namespace pt::engine
