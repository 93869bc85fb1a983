/*
 * Builds a fixed two-page prepared report for the HTML export tests, with no layouter: textItem
 * places lines with fixed metrics, one line a '\n'. sampleReport fills page 1 with a watermark,
 * text, a framed blue box, a green box, lines, a picture, an ellipse and a barcode at the header's
 * kBlueBox, kGreenBox and kPictureBox. Page 2 is landscape A4, with its watermark added last.
 */
#include "sample_report.h"

#include <memory>

#include "base/strings.h"

namespace pt::engine::testing {

PreparedItem textItem(const std::string& text, Rect box, double sizePt, HAlign align)
{
    PreparedItem item;
    item.name = "Memo";
    item.box = box;
    TextContent content;
    content.text = text;
    content.font.size = sizePt;
    content.hAlign = align;
    // The point size is turned into pixels, the unit of the box and all line positions.
    const double sizePx = sizePt * kPxPerPt;
    // The first baseline sits below the top gap by 0.905 of the font size; for a 20 px font that
    // is 18.1 px.
    double baseline = box.y + content.gapY + 0.905 * sizePx;
    for (const std::string& lineText : splitLines(text)) {
        TextLine line;
        line.text = lineText;
        line.baseline = baseline;
        // The width estimate is 0.55 of the font size per byte, so a multi-byte UTF-8 character
        // counts more than once.
        line.width = double(lineText.size()) * 0.55 * sizePx;
        // Right alignment ends the line at the right gap; any other alignment starts it at the
        // left gap.
        line.left = align == HAlign::Right ? box.right() - content.gapX - line.width : box.x + content.gapX;
        content.lines.push_back(line);
        // Each following line sits 1.15 font sizes lower.
        baseline += 1.15 * sizePx;
    }
    item.content = std::move(content);
    return item;
}

namespace {

// A 100 pt light-grey "Draft" turned by 45 degrees; its line position is set by hand to pass over
// kGreenBox.
PreparedItem watermark()
{
    PreparedItem item = textItem("Draft", {196, 461, 400, 200}, 100);
    item.name = "wtrMark1";
    item.watermark = true;
    auto& content = item.as<TextContent>();
    content.rotation = 45;
    content.font.color = Color::rgb(211, 211, 211);
    content.lines[0].left = 246;
    content.lines[0].baseline = 600;
    return item;
}

// All four sides are switched on with the same stroke.
Frame box(double width, Color colour, LineStyle style)
{
    Frame frame;
    frame.left = frame.top = frame.right = frame.bottom = true;
    for (Stroke* s : {&frame.leftLine, &frame.topLine, &frame.rightLine, &frame.bottomLine})
        *s = Stroke{width, colour, style};
    return frame;
}

}  // namespace

PreparedReport sampleReport()
{
    PreparedReport report;

    PreparedPage first;
    first.items.push_back(watermark());
    PreparedItem title = textItem("Laporan Anggaran 2025", {38, 38, 400, 30}, 14);
    title.as<TextContent>().font.bold = true;
    first.items.push_back(title);

    PreparedItem amount = textItem("Rp. 1.500", kBlueBox, 12, HAlign::Right);
    amount.fill = Color::rgb(0, 0, 255);
    amount.frame = box(2, Color::rgb(255, 0, 0), LineStyle::Solid);
    amount.as<TextContent>().font.color = Color::rgb(255, 255, 255);
    first.items.push_back(amount);

    PreparedItem underneath = textItem("", kGreenBox);
    underneath.fill = Color::rgb(0, 255, 0);
    first.items.push_back(underneath);

    // Tags, '&', both quote kinds and a tab: characters the HTML export has to escape or keep as
    // text.
    PreparedItem special = textItem("<b>Kas & Bank</b> \"Q1\" 'x'\tTab", {38, 180, 400, 20});
    special.frame.bottom = true;
    special.frame.bottomLine = Stroke{1, Color::rgb(0, 0, 128), LineStyle::Dash};
    first.items.push_back(special);

    PreparedItem rule;
    rule.name = "Line1";
    rule.box = {38, 160, 700, 0};
    // A horizontal rule in a box of zero height, 700 px long.
    rule.content = LineContent{{38, 160}, {738, 160}, Stroke{1, Color::rgb(0, 0, 0), LineStyle::Solid}};
    first.items.push_back(rule);

    PreparedItem slope;
    slope.name = "Line2";
    slope.box = {38, 220, 100, 100};
    slope.content = LineContent{{38, 220}, {138, 320}, Stroke{2, Color::rgb(0, 0, 0), LineStyle::Dot}};
    first.items.push_back(slope);

    PreparedItem picture;
    picture.name = "Picture1";
    picture.box = kPictureBox;
    picture.fill = Color::rgb(255, 0, 0);
    auto raster = std::make_shared<Raster>();
    raster->width = raster->height = 2;
    // Four pixels of four RGBA bytes each, all zero, so the picture is fully transparent and the
    // red fill of the item shows through.
    raster->rgba.assign(16, 0);
    picture.content = PictureContent{rasterPicture(raster), kPictureBox, "LOGO-ALT"};
    first.items.push_back(picture);

    PreparedItem shape;
    shape.name = "Shape1";
    shape.box = {620, 100, 60, 60};
    shape.content = ShapeContent{ShapeKind::Ellipse, Stroke{}, Color::rgb(255, 0, 0)};
    first.items.push_back(shape);

    PreparedItem barcode;
    barcode.name = "BarCode1";
    barcode.box = {38, 400, 200, 60};
    BarcodeContent bars;
    bars.bars.push_back({40, 400, 2, 50});
    bars.data = "BARCODE-DATA";
    // The barcode's text lines are borrowed from a text item laid out just under the bars.
    bars.textLines = textItem("BARCODE-TEXT", {38, 450, 200, 10}).as<TextContent>().lines;
    barcode.content = bars;
    first.items.push_back(barcode);
    report.pages.push_back(first);

    PreparedPage second;
    // Landscape A4 in millimetres, so this page has a paper size other than the first page's.
    second.paperWidth = 297;
    second.paperHeight = 210;
    second.landscape = true;
    second.items.push_back(textItem("Halaman kedua\nbaris dua", {38, 38, 300, 40}));
    PreparedItem secondMark = watermark();
    secondMark.name = "wtrMark2";
    second.items.push_back(secondMark);  // last in the list, still behind the content
    report.pages.push_back(second);
    return report;
}

}  // namespace pt::engine::testing
