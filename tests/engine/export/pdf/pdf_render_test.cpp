// Pages rendered by pdftoppm at 96 dpi, so one pixel is one layout unit: the drawn
// items must show at the places and in the colours the prepared page gives.

#include "engine/export/pdf/pdf_export.h"
#include "engine/graphics/picture.h"
#include "document_settings.h"
#include "pdf_tools.h"
#include "report_builder.h"
#include "sample_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include "support/missing_tool.h"

using namespace pt::engine;
using namespace pt::engine::testing;

namespace {

// The fixed date passed to documentSettings for each export made by render.
constexpr std::time_t kDate = 1718000000;

// Reference colours compared with rendered pixels through near; kGreen uses 160 rather than 255 in
// its green channel.
const Color kWhite = Color::rgb(255, 255, 255);
const Color kBlack = Color::rgb(0, 0, 0);
const Color kRed = Color::rgb(255, 0, 0);
const Color kGreen = Color::rgb(0, 160, 0);
const Color kBlue = Color::rgb(0, 0, 255);
const Color kYellow = Color::rgb(255, 255, 0);

// Per-channel comparison with a default tolerance of 40, which absorbs anti-aliasing and colour
// conversion; e.g. rgb(230,20,20) counts as kRed.
bool near(Color a, Color b, int tolerance = 40)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string describe(Color c)
{
    return "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// The item's content is an empty TextContent, so its fill and frame are what the tests look for.
PreparedItem fillItem(const std::string& name, Rect box, Color fill)
{
    PreparedItem item;
    item.name = name;
    item.box = box;
    item.fill = fill;
    item.content = TextContent{};
    return item;
}

// Each shape gets a 1 px solid black outline; curve is set only by the rounded rectangle in this
// file.
PreparedItem shapeItem(const std::string& name, Rect box, ShapeKind kind, Color fill, double curve = 0)
{
    PreparedItem item;
    item.name = name;
    item.box = box;
    ShapeContent shape;
    shape.kind = kind;
    shape.fill = fill;
    shape.stroke = Stroke{1, kBlack, LineStyle::Solid};
    shape.curve = curve;
    item.content = shape;
    return item;
}

class PdfRender : public ::testing::Test {
protected:
    std::shared_ptr<const FaceRef> sans;

    // Rendering needs pdftoppm and the text tests need Liberation Sans; either one missing goes to
    // PT_MISSING before a test body runs.
    void SetUp() override
    {
        if (!haveTool("pdftoppm"))
            PT_MISSING() << "pdftoppm missing";
        sans = findFace("Liberation Sans");
        if (!sans)
            PT_MISSING() << "Liberation Sans is needed";
    }

    // Wraps one page in its own report, exports it with the fixed date and renders page 1, so
    // pixel coordinates match layout units directly.
    Rendered render(const PreparedPage& page, const std::string& file)
    {
        PreparedReport report;
        report.pages.push_back(page);
        auto path = writeFile(file, exportPdf(report, documentSettings(kDate)));
        Rendered r = renderPage(path, 1);
        EXPECT_TRUE(r.valid());
        return r;
    }
};

struct PixelCase {
    const char* what;
    int x, y;
    Color expected;
};

// Frames, shadow, line and four shapes on one page, each probed at points just inside and just
// outside where it should draw.
TEST_F(PdfRender, FillsFramesLinesAndShapesLandOnTheirPixels)
{
    PreparedPage page;
    page.background = Color::rgb(250, 250, 250);
    page.items.push_back(fillItem("Fill", {100, 100, 80, 40}, kRed));

    PreparedItem framed = fillItem("Framed", {100, 200, 300, 40}, Color::none());
    framed.frame.left = framed.frame.top = framed.frame.right = framed.frame.bottom = true;
    framed.frame.topLine = framed.frame.leftLine = framed.frame.rightLine =
        Stroke{4, kBlue, LineStyle::Solid};
    framed.frame.bottomLine = Stroke{2, kGreen, LineStyle::Double};
    page.items.push_back(framed);

    PreparedItem shadowed = fillItem("Shadowed", {450, 100, 100, 50}, kYellow);
    shadowed.frame.shadowWidth = 8;
    shadowed.frame.shadowColor = Color::rgb(64, 64, 64);
    page.items.push_back(shadowed);

    PreparedItem line;
    line.name = "Line";
    line.box = {100, 300, 300, 0};
    line.content = LineContent{{100, 300}, {400, 300}, Stroke{4, kGreen, LineStyle::Solid}, false, true};
    page.items.push_back(line);

    page.items.push_back(shapeItem("Ellipse", {100, 350, 100, 60}, ShapeKind::Ellipse, kBlue));
    page.items.push_back(shapeItem("Triangle", {220, 350, 100, 60}, ShapeKind::Triangle, kRed));
    page.items.push_back(shapeItem("Diamond", {340, 350, 100, 60}, ShapeKind::Diamond, kGreen));
    page.items.push_back(shapeItem("Round", {460, 350, 100, 60}, ShapeKind::RoundRectangle, kYellow, 20));

    Rendered r = render(page, "shapes.pdf");
    ASSERT_TRUE(r.valid());
    // A4 is 210 mm at 3.77953 px a mm, which is 793.7 px; counted up that gives 794 whole pixels.
    ASSERT_EQ(r.width, 794);

    // The double bottom rule is 2 px around y=240: outer line at 238, gap at 240, inner at 242.
    // The shadow lies 8 px to the right and below the 450..550 x 100..150 box, so 554,102 near its
    // top right stays bare.
    const PixelCase cases[] = {
        {"page background", 20, 20, Color::rgb(250, 250, 250)},
        {"fill inside", 140, 120, kRed},
        {"just left of fill", 96, 120, Color::rgb(250, 250, 250)},
        {"top frame line", 250, 200, kBlue},
        {"left frame line", 100, 220, kBlue},
        {"inside frame", 250, 220, Color::rgb(250, 250, 250)},
        {"double bottom: outer line", 250, 238, kGreen},
        {"double bottom: gap", 250, 240, Color::rgb(250, 250, 250)},
        {"double bottom: inner line", 250, 242, kGreen},
        {"shadow below", 500, 154, Color::rgb(64, 64, 64)},
        {"shadow right", 554, 130, Color::rgb(64, 64, 64)},
        {"no shadow at top right", 554, 102, Color::rgb(250, 250, 250)},
        {"line", 250, 300, kGreen},
        {"above line", 250, 295, Color::rgb(250, 250, 250)},
        {"arrow head wing", 382, 295, kGreen},
        {"ellipse centre", 150, 380, kBlue},
        {"ellipse box corner", 103, 353, Color::rgb(250, 250, 250)},
        {"triangle bottom middle", 270, 405, kRed},
        {"triangle top left corner", 225, 355, Color::rgb(250, 250, 250)},
        {"diamond centre", 390, 380, kGreen},
        {"diamond corner", 344, 354, Color::rgb(250, 250, 250)},
        {"round rect centre", 510, 380, kYellow},
        {"round rect corner cut", 462, 352, Color::rgb(250, 250, 250)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(near(r.at(c.x, c.y), c.expected))
            << c.what << " at " << c.x << "," << c.y << " is " << describe(r.at(c.x, c.y));
}

// A dashed 2 px top edge is sampled along y=100; the line must be mostly dark, yet switch between
// dark and light often.
TEST_F(PdfRender, DashedFrameHasGaps)
{
    PreparedPage page;
    PreparedItem item = fillItem("Dashed", {100, 100, 400, 40}, Color::none());
    item.frame.top = true;
    item.frame.topLine = Stroke{2, kBlack, LineStyle::Dash};
    page.items.push_back(item);
    Rendered r = render(page, "dash.pdf");
    ASSERT_TRUE(r.valid());
    int dark = 0, light = 0, changes = 0;
    bool wasDark = false;
    // Starting at 110 and stopping before 490 keeps away from both ends of the 100..500 line.
    for (int x = 110; x < 490; ++x) {
        bool isDark = r.at(x, 100).r < 128;
        (isDark ? dark : light)++;
        // The first pixel has nothing before it, so it is never counted as a change; more than 40
        // changes over 380 px means dashes repeat at least every 19 px or so.
        if (x > 110 && isDark != wasDark)
            ++changes;
        wasDark = isDark;
    }
    EXPECT_GT(dark, 150);
    EXPECT_GT(light, 60);
    EXPECT_GT(changes, 40) << "a dash pattern alternates along the line";
}

// A 2x2 raster stretched over 200x200 px, so each source pixel covers a 100 px quadrant and its
// alpha must let the yellow fill through.
TEST_F(PdfRender, PicturesKeepTheirOrientationAndAlpha)
{
    PreparedPage page;
    PreparedItem picture;
    picture.name = "Picture";
    picture.box = {100, 100, 200, 200};
    picture.fill = kYellow;  // shows through the transparent quadrant
    auto raster = std::make_shared<Raster>();
    raster->width = 2;
    raster->height = 2;
    raster->rgba = {255, 0, 0,   255, 0, 160, 0, 255,  // top: red, green
                    0,   0, 255, 255, 0, 0,   0, 0};   // bottom: blue, transparent
    PictureContent pc;
    pc.picture = rasterPicture(raster);
    pc.placement = picture.box;
    picture.content = pc;
    page.items.push_back(picture);

    PreparedItem photo;
    photo.name = "Photo";
    photo.box = {400, 100, 80, 80};
    PictureContent jpeg;
    // A 16x16 single-colour JPEG scaled into the 80x80 box at 400..480; x=485 lies just outside
    // it, on the white page.
    jpeg.picture = openPicture(solidJpeg(16, 16, Color::rgb(0, 128, 255)));
    jpeg.placement = photo.box;
    photo.content = jpeg;
    page.items.push_back(photo);

    Rendered r = render(page, "pictures.pdf");
    ASSERT_TRUE(r.valid());
    const PixelCase cases[] = {
        {"top left quadrant", 130, 130, kRed},
        {"top right quadrant", 270, 130, kGreen},
        {"bottom left quadrant", 130, 270, kBlue},
        {"transparent quadrant shows the fill", 270, 270, kYellow},
        {"jpeg", 440, 140, Color::rgb(0, 128, 255)},
        {"right of jpeg", 485, 140, kWhite},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(near(r.at(c.x, c.y), c.expected))
            << c.what << " at " << c.x << "," << c.y << " is " << describe(r.at(c.x, c.y));
}

// Ten bars 10 px wide every 20 px from x=100: the first covers 100..110, the gap 110..120, the
// last 280..290. The ring has radius 20 and width 4, so its line crosses x=520.
TEST_F(PdfRender, BarcodeBarsAndCheckMarks)
{
    PreparedPage page;
    PreparedItem barcode;
    barcode.name = "Barcode";
    barcode.box = {100, 100, 200, 60};
    BarcodeContent bc;
    for (int i = 0; i < 10; ++i)
        bc.bars.push_back({100.0 + i * 20, 100, 10, 60});
    bc.hexagons.push_back({{400, 130}, 30});
    bc.rings.push_back({{500, 130}, 20, 4});
    bc.data = "0123456789";
    barcode.content = bc;
    page.items.push_back(barcode);
    // The same PreparedItem is reused: once pushed, it is renamed and given a fresh BarcodeContent
    // with no bars, holding the same hexagon and ring.
    barcode.name = "Maxi";
    barcode.box = {350, 100, 200, 60};
    barcode.content = BarcodeContent{{}, {{{400, 130}, 30}}, {{{500, 130}, 20, 4}}, kBlack, {}, "maxi", 0};
    page.items.push_back(barcode);

    PreparedItem check;
    check.name = "Check";
    check.box = {600, 100, 40, 40};
    check.content = CheckBoxContent{true, CheckStyle::Cross, CheckStyle::Cross, false, kRed};
    page.items.push_back(check);

    Rendered r = render(page, "barcode.pdf");
    ASSERT_TRUE(r.valid());
    const PixelCase cases[] = {
        {"first bar", 105, 130, kBlack},         {"gap between bars", 115, 130, kWhite},
        {"last bar", 285, 130, kBlack},          {"hexagon centre", 400, 130, kBlack},
        {"ring line", 520, 130, kBlack},         {"ring centre", 500, 130, kWhite},
        {"check mark crossing", 620, 120, kRed}, {"check box corner", 602, 138, kWhite},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(near(r.at(c.x, c.y), c.expected))
            << c.what << " at " << c.x << "," << c.y << " is " << describe(r.at(c.x, c.y));
}

// Eight W glyphs at 20 px run well past a 60 px wide box; only the clipped copy may leave the area
// right of the box blank.
TEST_F(PdfRender, TextIsClippedToItsBoxUnlessAskedNotTo)
{
    PreparedPage page;
    auto clipped = textItem("Clipped", {100, 100, 60, 30}, "WWWWWWWW", sans, 20);
    auto open = textItem("Open", {100, 200, 60, 30}, "WWWWWWWW", sans, 20);
    open.as<TextContent>().clip = false;
    page.items.push_back(clipped);
    page.items.push_back(open);
    Rendered r = render(page, "clip.pdf");
    ASSERT_TRUE(r.valid());
    // Counts pixels with a dark red channel in the half-open rectangle x0..x1, y0..y1.
    auto inkBetween = [&](int x0, int x1, int y0, int y1) {
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ink += r.at(x, y).r < 128;
        return ink;
    };
    EXPECT_GT(inkBetween(100, 160, 100, 130), 50) << "text inside its box";
    // Starting at 162 leaves 2 px beyond the box's right edge at 160 for anti-aliasing.
    EXPECT_EQ(inkBetween(162, 300, 95, 135), 0) << "clipped text must not leave its box";
    EXPECT_GT(inkBetween(162, 300, 200, 230), 50) << "unclipped text runs on";
}

TEST_F(PdfRender, UnderlineAndStrikeOutFollowTheRun)
{
    PreparedPage page;
    auto item = textItem("Under", {100, 100, 300, 40}, "Garis bawah", sans, 20);
    auto& run = item.as<TextContent>().lines[0].runs[0];
    run.underline = true;
    run.strikeout = true;
    double baseline = run.glyphs[0].y;
    page.items.push_back(item);
    Rendered r = render(page, "underline.pdf");
    ASSERT_TRUE(r.valid());
    // Y grows downward, so the underline sits underlinePosition below the baseline and the
    // strike-out strikeoutPosition above it.
    int underlineY = static_cast<int>(baseline + run.underlinePosition);
    int strikeY = static_cast<int>(baseline - run.strikeoutPosition);
    // Between the two words there is no glyph ink, only the two rules.
    GlyphRun probe = shapeRun("Garis ", sans, 20, 0, 0);
    int gapX = static_cast<int>(run.glyphs[0].x + probe.glyphs[5].x + probe.glyphs[5].advance / 2);
    EXPECT_TRUE(near(r.at(gapX, underlineY), kBlack)) << describe(r.at(gapX, underlineY));
    EXPECT_TRUE(near(r.at(gapX, strikeY), kBlack)) << describe(r.at(gapX, strikeY));
    // Halfway between the two rules there is neither glyph ink nor a rule, so the pixel must be
    // white.
    EXPECT_TRUE(near(r.at(gapX, (underlineY + strikeY) / 2), kWhite));
}

TEST_F(PdfRender, WatermarkRisesToTheRightBeneathOpaqueItems)
{
    PreparedPage page;
    page.items.push_back(watermarkItem(page, 1));
    // Centre of the watermark: 200 units above the centre of the printable area.
    double cx = 10 * kPxPerMm + 190 * kPxPerMm / 2;
    double cy = 10 * kPxPerMm + 277 * kPxPerMm / 2 - 200;
    Rect cover{cx - 40, cy - 40, 80, 80};
    page.items.push_back(fillItem("Cover", cover, kBlue));
    Rendered r = render(page, "draft.pdf");
    ASSERT_TRUE(r.valid());

    int grey[4] = {0, 0, 0, 0};  // quadrants: upper left, upper right, lower left, lower right
    int greyUnderCover = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            Color c = r.at(x, y);
            // Only light grey pixels count: all three channels equal and between 201 and 249.
            if (!(c.r < 250 && c.r > 200 && c.r == c.g && c.g == c.b))
                continue;
            // The 1 px inset keeps the cover's anti-aliased border out of the count.
            if (x > cover.x + 1 && x < cover.right() - 1 && y > cover.y + 1 && y < cover.bottom() - 1)
                ++greyUnderCover;
            // Quadrant index 0 upper left, 1 upper right, 2 lower left, 3 lower right; text rising
            // to the right through the centre fills 1 and 2.
            grey[(y < cy ? 0 : 2) + (x < cx ? 0 : 1)]++;
        }
    EXPECT_NEAR(r.at(static_cast<int>(cx), static_cast<int>(cy)).b, 255, 10)
        << "the cover lies over the watermark";
    EXPECT_EQ(greyUnderCover, 0);
    EXPECT_GT(grey[1] + grey[2], 5000) << "light grey text is drawn";
    // Counter-clockwise text runs from lower left to upper right, so quadrants 1 and 2 must hold
    // over eight times the grey of quadrants 0 and 3.
    EXPECT_GT(grey[1] + grey[2], 8 * (grey[0] + grey[3])) << "turned 45 degrees counter-clockwise";
}

// Collects the count, coordinate sums and bounding box of matching pixels; cx and cy give the
// centroid from the sums.
struct Ink {
    int count = 0;
    double sumX = 0, sumY = 0;
    // 1 << 30 and -1 start the box so that the first add replaces all four bounds.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    void add(int x, int y)
    {
        ++count;
        sumX += x;
        sumY += y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    double cx() const { return sumX / count; }
    double cy() const { return sumY / count; }
};

// Scans the area row by row from its truncated top left to its right and bottom edges exclusive,
// adding each pixel that match accepts.
Ink inkIn(const Rendered& r, Rect area, bool (*match)(Color))
{
    Ink ink;
    for (int y = static_cast<int>(area.y); y < area.bottom(); ++y)
        for (int x = static_cast<int>(area.x); x < area.right(); ++x)
            if (match(r.at(x, y)))
                ink.add(x, y);
    return ink;
}

// Thresholds are chosen so that anti-aliased edges fall out and only solid ink of each colour
// counts.
bool isDark(Color c) { return c.r < 128 && c.g < 128 && c.b < 128; }
bool isRed(Color c) { return c.r > 160 && c.g < 100 && c.b < 100; }
bool isBlue(Color c) { return c.b > 160 && c.r < 100 && c.g < 100; }

TEST_F(PdfRender, RotatedTextTurnsCounterClockwiseAboutTheBoxCentre)
{
    // A tall box; the layout sets the line out across the centre, the exporter turns it.
    Rect box{600, 100, 40, 240};
    // The box centre is (620, 220).
    double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    GlyphRun red = shapeRun("AAAA", sans, 16, 0, 0, kRed);
    GlyphRun blue = shapeRun("BBBB", sans, 16, 0, 0, kBlue);
    // Twice the width of the shaped AAAA, so red starts half that width left of the centre and
    // blue starts at the centre, centring the line.
    double width = 2 * (red.glyphs.back().x + red.glyphs.back().advance);
    double baseline = cy + 6;
    red = shapeRun("AAAA", sans, 16, cx - width / 2, baseline, kRed);
    blue = shapeRun("BBBB", sans, 16, cx, baseline, kBlue);

    PreparedItem item;
    item.name = "Vertical";
    item.box = box;
    TextContent text;
    text.rotation = 90;
    TextLine line;
    line.runs = {red, blue};
    text.lines.push_back(line);
    item.content = text;
    PreparedPage page;
    page.items.push_back(item);
    Rendered r = render(page, "rotated.pdf");
    ASSERT_TRUE(r.valid());

    // The search area runs 100 px left and right of the box and down to y=500, so ink turned
    // outside the box would still be counted.
    Ink redInk = inkIn(r, {500, 0, 240, 500}, isRed);
    Ink blueInk = inkIn(r, {500, 0, 240, 500}, isBlue);
    ASSERT_GT(redInk.count, 50);
    ASSERT_GT(blueInk.count, 50);
    // Turning 90 degrees counter-clockwise about the centre sends the line's start (red) down and
    // its end (blue) up, while both end up in the same column.
    EXPECT_GT(redInk.cy(), cy) << "the start of the line ends up below the centre";
    EXPECT_LT(blueInk.cy(), cy) << "the end of the line ends up above the centre";
    EXPECT_NEAR(redInk.cx(), blueInk.cx(), 3);
    EXPECT_GE(redInk.minX, box.x - 1);
    EXPECT_LE(blueInk.maxX, box.right() + 1);
}

TEST_F(PdfRender, SyntheticBoldAndItalicWhenTheFamilyLacksThem)
{
    // Three copies of the same face differ only in the synthetic flags, so any difference in ink
    // comes from emboldening or slanting.
    auto plain = std::make_shared<FaceRef>(*sans);
    auto bold = std::make_shared<FaceRef>(*sans);
    bold->syntheticBold = true;
    auto italic = std::make_shared<FaceRef>(*sans);
    italic->syntheticItalic = true;
    PreparedPage page;
    page.items.push_back(textItem("Plain", {100, 100, 400, 40}, "llllllll", plain, 24));
    page.items.push_back(textItem("Bold", {100, 200, 400, 40}, "llllllll", bold, 24));
    page.items.push_back(textItem("Italic", {100, 300, 400, 40}, "llllllll", italic, 24));
    Rendered r = render(page, "synthetic.pdf");
    ASSERT_TRUE(r.valid());

    Ink plainInk = inkIn(r, {100, 100, 400, 40}, isDark);
    Ink boldInk = inkIn(r, {100, 200, 400, 40}, isDark);
    ASSERT_GT(plainInk.count, 100);
    EXPECT_GT(boldInk.count, plainInk.count * 1.2) << "emboldened strokes are wider";

    // Slanted strokes: the upper half of the glyphs sits further right than the lower.
    Ink italicTop = inkIn(r, {100, 300, 400, 18}, isDark);
    Ink italicBottom = inkIn(r, {100, 318, 400, 22}, isDark);
    Ink plainTop = inkIn(r, {100, 100, 400, 18}, isDark);
    Ink plainBottom = inkIn(r, {100, 118, 400, 22}, isDark);
    EXPECT_NEAR(plainTop.cx(), plainBottom.cx(), 1.0);
    EXPECT_GT(italicTop.cx() - italicBottom.cx(), 2.0);
}

}  // namespace
