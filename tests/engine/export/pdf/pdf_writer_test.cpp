// The PDF writer fed page by page: it keeps nothing of a page after addPage, and gives
// the bytes of the whole-report export.

#include "engine/export/pdf/pdf_export.h"
#include "document_settings.h"
#include "pdf_tools.h"
#include "report_builder.h"
#include "sample_reports.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include "support/missing_tool.h"

using namespace pt::engine;
using namespace pt::engine::testing;

namespace {

// A fixed timestamp, so the fed writer and the one-call export get the same document settings.
constexpr std::time_t kDate = 1718000000;

// Overwrites what a page holds, as a freed and reused page would.
void scribble(PreparedPage& page)
{
    // Every string, box and run is overwritten before the items are cleared. A writer that kept
    // pointers into the page would then see changed values, not the originals.
    for (auto& item : page.items) {
        item.name = "gone";
        item.box = {1, 1, 1, 1};
        if (item.is<TextContent>()) {
            auto& text = item.as<TextContent>();
            text.text = "XXXXXXXX";
            for (auto& line : text.lines) {
                line.text = "XXXXXXXX";
                line.runs.clear();
            }
        }
    }
    page.items.clear();
    page.paperWidth = 1;
}

std::shared_ptr<const PictureSource> solidPicture(Color color)
{
    // A 4x4 raster of 16 opaque pixels, all of one colour.
    auto raster = std::make_shared<Raster>();
    raster->width = 4;
    raster->height = 4;
    for (int i = 0; i < 16; ++i)
        raster->rgba.insert(raster->rgba.end(), {color.r, color.g, color.b, 255});
    return rasterPicture(raster);
}

// A picture of one colour built in place, so one picture after another can be put at
// the same address as a freed page's picture would leave it.
class SwatchPicture final : public PictureSource {
public:
    explicit SwatchPicture(Color color) : raster_(std::make_shared<Raster>())
    {
        raster_->width = raster_->height = 4;
        for (int i = 0; i < 16; ++i)
            raster_->rgba.insert(raster_->rgba.end(), {color.r, color.g, color.b, 255});
    }
    int width() const override { return 4; }
    int height() const override { return 4; }
    // No JPEG bytes are given; the picture is offered only as pixels.
    std::string_view jpegBytes() const override { return {}; }
    std::shared_ptr<const Raster> pixels() const override { return raster_; }

private:
    std::shared_ptr<Raster> raster_;
};

PreparedPage pictureOnlyPage(std::shared_ptr<const PictureSource> source)
{
    PreparedPage page;
    PreparedItem picture;
    picture.name = "Picture1";
    // A picture 200 px square at (100, 100); its placement is the item's own box.
    picture.box = {100, 100, 200, 200};
    PictureContent content;
    content.picture = std::move(source);
    content.placement = picture.box;
    content.altText = "Swatch";
    picture.content = content;
    page.items.push_back(picture);
    return page;
}

class PdfWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!findFace("Liberation Sans"))
            PT_MISSING() << "Liberation Sans is needed";
    }
};

TEST_F(PdfWriterTest, PagesDroppedAfterAddPageGiveTheWholeReportBytes)
{
    struct Case {
        const char* what;
        PreparedReport report;
    };
    PreparedReport withPicture = budgetReport(2, false);
    PreparedItem logo;
    logo.name = "Logo";
    logo.box = {600, 30, 60, 40};
    PictureContent pc;
    pc.picture = solidPicture(Color::rgb(10, 120, 200));
    pc.placement = logo.box;
    logo.content = pc;
    // Every page gets a copy of the same logo item, so all pages share one picture source.
    for (auto& page : withPicture.pages)
        page.items.push_back(logo);
    const Case cases[] = {
        {"one page", budgetReport(1)},
        {"a draft of five pages", budgetReport(5, true)},
        // Enough pages for many object streams and fonts used from the first page on.
        {"forty pages", budgetReport(40)},
        {"a picture on every page", withPicture},
    };
    for (const Case& c : cases) {
        PdfWriter writer(documentSettings(kDate));
        for (const auto& page : c.report.pages) {
            // Each page is fed from a heap copy that is scribbled over and freed right after
            // addPage. The output can match only if addPage took everything it needs during the
            // call.
            auto copy = std::make_unique<PreparedPage>(page);
            writer.addPage(*copy);
            scribble(*copy);
            copy.reset();
        }
        // The joined bytes from finish() must equal the one-call export of the same report, byte
        // for byte.
        const std::string fed = writer.finish().joined();
        // EXPECT_TRUE over == reports only the case name on failure, not two whole PDFs.
        EXPECT_TRUE(fed == exportPdf(c.report, documentSettings(kDate))) << c.what;
    }
}

TEST_F(PdfWriterTest, ManyPagesPassQpdfAndKeepEveryPageText)
{
    if (!haveTool("qpdf") || !haveTool("pdftotext"))
        PT_MISSING() << "qpdf or pdftotext missing";
    const int pages = 60;
    PdfWriter writer(documentSettings(kDate));
    for (int p = 0; p < pages; ++p) {
        // Each page is the single page of a fresh one-page budget report, marked with its own
        // number at y 1050.
        PreparedReport one = budgetReport(1);
        PreparedPage& page = one.pages.front();
        page.items.push_back(textItem("PageMark", {38, 1050, 300, 20}, "Halaman " + std::to_string(p + 1),
                                      findFace("Liberation Sans"), 10));
        writer.addPage(page);
    }
    auto path = writeFile("fed_many.pdf", writer.finish().joined());
    auto check = runTool("qpdf --check " + quote(path));
    EXPECT_EQ(check.exitCode, 0) << check.output;
    // Checks the first, second, a middle and the last two pages. The trailing newline keeps the
    // footer "Halaman 1 dari 1" from matching for page 1.
    for (int p : {1, 2, 31, 59, 60}) {
        auto text = runTool("pdftotext -layout -f " + std::to_string(p) + " -l " + std::to_string(p) + " " +
                            quote(path) + " -");
        EXPECT_NE(text.output.find("Halaman " + std::to_string(p) + "\n"), std::string::npos)
            << p << ": " << text.output;
    }
}

TEST_F(PdfWriterTest, WriterGivenNoPageWritesOneBlankA4Page)
{
    if (!haveTool("pdfinfo"))
        PT_MISSING() << "pdfinfo missing";
    PdfWriter writer(documentSettings(kDate));
    auto path = writeFile("fed_empty.pdf", writer.finish().joined());
    auto info = runTool("pdfinfo " + quote(path));
    EXPECT_EQ(info.exitCode, 0) << info.output;
    // pdfinfo's padded "Pages:" field and the paper-size note it prints after the page size.
    EXPECT_NE(info.output.find("Pages:           1"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("(A4)"), std::string::npos) << info.output;
}

// A picture freed with its page may leave its address to the next page's picture:
// that one is another picture and must be drawn with its own pixels.
TEST_F(PdfWriterTest, APictureAtAFreedPicturesAddressIsDrawnAsItself)
{
    if (!haveTool("pdftoppm"))
        PT_MISSING() << "pdftoppm missing";
    const Color colors[] = {Color::rgb(220, 20, 20), Color::rgb(20, 20, 220), Color::rgb(20, 200, 20)};
    // Raw storage for one SwatchPicture; each pass builds a new picture in it with placement new.
    alignas(SwatchPicture) unsigned char place[sizeof(SwatchPicture)];
    PdfWriter writer(documentSettings(kDate));
    for (const Color& color : colors) {
        // The deleter runs only the destructor and leaves the storage for the next pass, so each
        // picture is built at the address of the one freed before it.
        std::shared_ptr<const PictureSource> picture(new (place) SwatchPicture(color),
                                                     [](const PictureSource* p) { p->~PictureSource(); });
        PreparedPage page = pictureOnlyPage(std::move(picture));
        writer.addPage(page);
    }
    auto path = writeFile("fed_pictures.pdf", writer.finish().joined());
    for (int p = 0; p < 3; ++p) {
        Rendered page = renderPage(path, p + 1);
        ASSERT_TRUE(page.valid());
        // At 96 dpi, pixel (200, 200) is the centre of the picture's box, which spans 100 to 300
        // px.
        const Color seen = page.at(200, 200);
        // A tolerance of 8 per channel allows for small colour differences from rendering.
        EXPECT_NEAR(seen.r, colors[p].r, 8) << "page " << p + 1;
        EXPECT_NEAR(seen.g, colors[p].g, 8) << "page " << p + 1;
        EXPECT_NEAR(seen.b, colors[p].b, 8) << "page " << p + 1;
    }
}

}  // namespace
