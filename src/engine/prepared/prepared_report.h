#pragma once
// The engine's output: finished pages with every item fully resolved. It is the only
// input of the exporters and of the draft watermark. Units are 1/96 inch ("px");
// positions are measured from the top-left corner of the paper (margins included);
// font sizes are in points. Text is laid out once, by the layout stage, so every
// exporter places the same glyphs at the same positions.

#include "base/memory_budget.h"
#include "engine/core/drawing_style.h"
#include "engine/core/geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pt::engine {

// A font file face chosen by the text module for a run of glyphs. Exporters load the
// file themselves (FreeType, HarfBuzz) to draw or embed it.
struct FaceRef {
    std::string file;
    int index = 0;
    std::string postScriptName;
    bool syntheticBold = false;    // the family has no bold face: embolden when drawing
    bool syntheticItalic = false;  // no italic face: slant when drawing
    friend bool operator==(const FaceRef&, const FaceRef&) = default;
};

// A report holds about one glyph per character, so a glyph is kept small: its
// characters live in its run's text.
struct Glyph {
    std::uint32_t id = 0;  // glyph index in the face
    double x = 0;          // pen position of the glyph origin on the baseline, page px
    double y = 0;
    double advance = 0;  // px
    // The characters this glyph stands for (its cluster), as bytes of the run's
    // clusterText; none for the second and later glyphs of a cluster. Exporters build
    // text extraction maps from them (GlyphRun::textOf).
    std::uint32_t textBegin = 0, textLength = 0;
    bool hasText() const { return textLength != 0; }
};

struct GlyphRun {
    std::shared_ptr<const FaceRef> face;
    double size = 10;  // points
    Color color = Color::rgb(0, 0, 0);
    bool underline = false, strikeout = false;
    double underlinePosition = 0;   // px below the baseline (positive down)
    double underlineThickness = 0;  // px
    double strikeoutPosition = 0;   // px above the baseline (positive up)
    std::vector<Glyph> glyphs;
    std::string clusterText;  // the glyphs' characters, one cluster after another

    std::string_view textOf(const Glyph& glyph) const
    {
        return std::string_view(clusterText).substr(glyph.textBegin, glyph.textLength);
    }
    // Appends `glyph` standing for `text` (empty for a later glyph of a cluster).
    void add(Glyph glyph, std::string_view text)
    {
        glyph.textBegin = static_cast<std::uint32_t>(clusterText.size());
        glyph.textLength = static_cast<std::uint32_t>(text.size());
        clusterText += text;
        glyphs.push_back(glyph);
    }
};

struct TextLine {
    std::string text;            // the line's characters, for exporters that write text (HTML, XLSX)
    double baseline = 0;         // page px
    double left = 0, width = 0;  // horizontal extent of the line's ink box, page px
    std::vector<GlyphRun> runs;
};

struct TextContent {
    std::string text;  // the whole displayed text, lines joined with "\n"
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    double rotation = 0;  // degrees counter-clockwise, about the centre of the box
    bool clip = true;     // clip drawing to the box (before rotation)
    double gapX = 2, gapY = 2;
    std::vector<TextLine> lines;
    // For spreadsheets: the value a numeric display shows, and its cell format.
    std::optional<double> number;
    std::string numberFormat;  // an Excel number format code, e.g. "#,##0.00"
};

struct LineContent {
    Point from, to;
    Stroke stroke;
    bool arrowStart = false, arrowEnd = false;
    bool arrowSolid = false;                  // a filled head, else two strokes
    double arrowWidth = 5, arrowLength = 20;  // px: to either side of the line, and along it
};

struct ShapeContent {
    ShapeKind kind = ShapeKind::Rectangle;
    Stroke stroke;
    Color fill = Color::none();
    double curve = 0;  // corner radius of a round rectangle, px
};

// A decoded picture: straight (not premultiplied) RGBA, row-major, top row first.
struct Raster {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool hasAlpha() const;
};

// A picture of a prepared page. Its size is known when the page is laid out; its pixels
// are made only by an exporter that draws them, so formats that show no pictures never
// pay for decoding.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The picture's own bytes when they are a JPEG stream, which a PDF embeds unchanged;
    // else empty.
    virtual std::string_view jpegBytes() const = 0;
    // The pixels, decoded anew on every call: an exporter keeps what it reuses. Null when
    // the picture turns out to be damaged, which leaves its box empty. They hold their
    // share of the run's memory budget while they live; throws MemoryBudgetExceeded when
    // they do not fit.
    virtual std::shared_ptr<const Raster> pixels() const = 0;
    // A charge of `bytes` on the budget the pixels are charged to, for what an exporter
    // keeps made from them (a drawing surface); empty when they are not counted.
    virtual MemoryCharge chargeCopy(std::size_t bytes) const
    {
        static_cast<void>(bytes);
        return {};
    }
};

// A picture whose pixels are at hand already.
std::shared_ptr<const PictureSource> rasterPicture(std::shared_ptr<const Raster> raster);

struct PictureContent {
    // One object per distinct picture of the report, so exporters can store and decode
    // each picture once by its address; null when there is nothing to draw.
    std::shared_ptr<const PictureSource> picture;
    Rect placement;  // where the image is drawn (inside the item box), page px
    std::string altText;
};

// Barcodes arrive as drawing primitives (bars, hexagons, rings) plus human-readable text.
struct Hexagon {
    Point center;
    double diameter = 0;
};
struct Ring {
    Point center;
    double radius = 0, width = 0;
};
struct BarcodeContent {
    std::vector<Rect> bars;
    std::vector<Hexagon> hexagons;
    std::vector<Ring> rings;
    Color barColor = Color::rgb(0, 0, 0);
    std::vector<TextLine> textLines;  // the human-readable text, laid out
    std::string data;                 // the encoded data, for alternate text
    double rotation = 0;              // degrees counter-clockwise about the box centre
    std::string symbology;            // its common name ("Code 128"), for alternate text
};

struct CheckBoxContent {
    bool checked = false;
    CheckStyle checkStyle = CheckStyle::Cross;
    CheckStyle uncheckStyle = CheckStyle::Cross;
    bool showUnchecked = false;  // draw uncheckStyle when not checked
    Color checkColor = Color::rgb(0, 0, 0);
};

using ItemContent =
    std::variant<TextContent, LineContent, ShapeContent, PictureContent, BarcodeContent, CheckBoxContent>;

// The kind of band that printed an item, as far as the document structure cares:
// running page furniture, the column headings of a listing, a listing's row, the
// report's title, a group's heading, the rest.
enum class BandRole : std::uint8_t { Other, PageHeader, PageFooter, Header, Data, Title, GroupHeader };

// One named object on a prepared page. The box, fill and frame are drawn for every
// kind (fill first, then the content, then the frame).
struct PreparedItem {
    std::string name;  // the template object's name ("Memo1", "wtrMark1", ...)
    Rect box;
    Color fill = Color::none();
    Frame frame;
    ItemContent content;
    // A stamp across the page beneath its content (the draft watermark): not part of the
    // document's text. The PDF tags it as an artifact, the sheet prints it in the page
    // header, the HTML page draws it first.
    bool watermark = false;
    BandRole bandRole = BandRole::Other;
    // Numbers each printing of a band: the items of one row of a listing share it.
    std::uint32_t bandPrint = 0;

    template <class T>
    bool is() const
    {
        return std::holds_alternative<T>(content);
    }
    template <class T>
    const T& as() const
    {
        return std::get<T>(content);
    }
    template <class T>
    T& as()
    {
        return std::get<T>(content);
    }
};

// An entry of the document outline, made where a band with an outline text printed:
// its depth (0 at the top; one more than the entry it is nested under) and the band's
// top on this page.
struct OutlineEntry {
    std::string text;
    int level = 0;
    double y = 0;  // px from the paper's top
};

struct PreparedPage {
    double paperWidth = 210, paperHeight = 297;                                   // mm
    double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10;  // mm
    bool landscape = false;
    Color background = Color::none();
    FontSpec font;                      // the page's default font
    std::vector<PreparedItem> items;    // drawn in this order, after the background
    std::vector<OutlineEntry> outline;  // in the order the bands printed

    double widthPx() const { return paperWidth * kPxPerMm; }
    double heightPx() const { return paperHeight * kPxPerMm; }
    const PreparedItem* find(const std::string& name) const;
};

struct PreparedReport {
    std::vector<PreparedPage> pages;
};

}  // namespace pt::engine
