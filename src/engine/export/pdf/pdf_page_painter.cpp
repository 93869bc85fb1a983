/*
 * Turns one prepared page into its content stream. PagePainter first sets the transform that lets
 * everything draw in px from the top down, then paints the page background, then walks the items
 * in order. For each item it paints the background, then the content (chosen by content type
 * through std::visit), then the frame. Each drawing sits inside marked content: tagged, with a
 * role and alt text recorded in out_.tagged, or an artifact. Glyphs go through GlyphWriter, which
 * shares the content, the resources and the painted page, and pictures become XObject resources.
 */
#include "engine/export/pdf/pdf_page_painter.h"

#include "engine/export/pdf/pdf_glyph_writer.h"
#include "engine/export/pdf/pdf_reading_lines.h"

namespace pt::engine::pdf {

namespace {

// "QR Code: https://example.org"; the symbology alone when it holds no data.
std::string barcodeDescription(const BarcodeContent& code)
{
    // An empty symbology falls back to "Barcode", and empty data leaves the name alone, e.g.
    // symbology "EAN-13" with data "123" gives "EAN-13: 123".
    std::string name = code.symbology.empty() ? "Barcode" : code.symbology;
    return code.data.empty() ? name : name + ": " + code.data;
}

class PagePainter {
public:
    // Holds references only, so the page, the resources and runningHeadings must outlive the
    // painter; paintPage uses it within a single expression.
    PagePainter(const PreparedPage& page, DocumentResources& res, const std::vector<bool>& runningHeadings)
        : page_(page), res_(res), runningHeadings_(runningHeadings)
    {
    }

    PaintedPage paint()
    {
        out_.units = pageUnitsOf(page_);
        // Drawing in px, top down: a scale of kPtPerPx, written as the content always had
        // it, or of the page's larger unit.
        const double height = out_.units.height;
        // The negative d flips the y axis: with a height of 842, px y = 0 lands at 842 (the page
        // top), and y grows downward from there.
        if (out_.units.userUnit == 1) {
            c_.raw("0.75 0 0 -0.75 0 " + num(height, 4) + " cm\n");
        } else {
            // Nine places because every coordinate is multiplied by this scale; at three places
            // its rounding error of up to .0005 would drift half a unit across 1000 px.
            const std::string scale = num(out_.units.perPx(), 9);
            c_.raw(scale + " 0 0 -" + scale + " 0 " + num(height, 4) + " cm\n");
        }
        if (!page_.background.isNone()) {
            // The background covers the whole page in px and is an artifact, so it is drawn but
            // never read.
            c_.beginArtifact();
            c_.fillRect({0, 0, page_.widthPx(), page_.heightPx()}, page_.background);
            c_.endMarked();
        }
        for (std::size_t i = 0; i < page_.items.size(); ++i) {
            // Set before painting so that beginContent and isRunningHeading know which item they
            // serve; tagged entries record this index.
            item_ = i;
            paintItem(page_.items[i]);
        }
        // Content and the result are moved out, so each painter paints once.
        out_.content = std::move(c_.bytes());
        return std::move(out_);
    }

private:
    const PreparedPage& page_;
    DocumentResources& res_;
    const std::vector<bool>& runningHeadings_;
    Content c_;
    PaintedPage out_;
    // Declared after c_, res_ and out_, because members initialize in declaration order and this
    // one takes references to all three.
    GlyphWriter glyphs_{c_, res_, out_};
    std::size_t item_ = 0;  // the item being painted

    // Items past the end of runningHeadings count as not running headings.
    bool isRunningHeading() const { return item_ < runningHeadings_.size() && runningHeadings_[item_]; }

    // Opens the marked content of an item's drawing: tagged content with its role, or
    // an artifact for the watermark and the running page header and footer (but for
    // the header's column headings, which a table reads).
    void beginContent(const PreparedItem& item, const char* role, std::string alt = {},
                      bool insideText = false)
    {
        // The watermark test comes first, so a watermark placed in a header band is still a
        // watermark artifact. The index passed to beginTagged is the entry's position in
        // out_.tagged.
        if (item.watermark) {
            c_.beginWatermarkArtifact(insideText);
        } else if ((item.bandRole == BandRole::PageHeader || item.bandRole == BandRole::PageFooter) &&
                   !isRunningHeading()) {
            c_.beginPaginationArtifact(item.bandRole == BandRole::PageHeader ? "Header" : "Footer",
                                       insideText);
        } else {
            out_.tagged.push_back({role, std::move(alt), item_});
            c_.beginTagged(role, static_cast<int>(out_.tagged.size()) - 1, insideText);
        }
    }

    void paintItem(const PreparedItem& item)
    {
        bool watermark = item.watermark;
        // Background, then content, then frame, so the frame is drawn over the content.
        paintArtifact(backgroundGeometry(item), watermark);
        std::visit([&](const auto& content) { paintContent(item, content, watermark); }, item.content);
        paintArtifact(frameGeometry(item), watermark);
    }

    void paintArtifact(const std::vector<PathPaint>& paints, bool watermark)
    {
        // An empty list opens no marked content at all.
        if (paints.empty())
            return;
        watermark ? c_.beginWatermarkArtifact() : c_.beginArtifact();
        for (const PathPaint& p : paints)
            c_.paint(p);
        c_.endMarked();
    }

    // Clip and rotation of an item's drawing; the caller has saved the state.
    void placeBox(const Rect& box, bool clip, double rotation)
    {
        if (clip)
            c_.clipRect(box);
        // Rotates about the box's centre, e.g. a box at (10, 20) of size 100 × 40 turns about (60,
        // 40).
        c_.rotateAbout(rotation, box.x + box.w / 2, box.y + box.h / 2);
    }

    static bool hasGlyphs(const std::vector<TextLine>& lines)
    {
        for (const auto& line : lines)
            for (const auto& run : line.runs)
                if (run.face && !run.glyphs.empty())
                    return true;
        return false;
    }

    void glyphs(const std::vector<TextLine>& lines)
    {
        for (const auto& line : lines)
            for (const auto& run : line.runs)
                glyphs_.run(run);
    }

    // True when every glyph's ink lies a pixel or more inside the box, so a clip to the
    // box would cut nothing. Synthetic styles (slant, outline stroke) keep their clip.
    bool inkInside(const std::vector<TextLine>& lines, const Rect& box)
    {
        constexpr double kMargin = 1.0;
        for (const auto& line : lines)
            for (const auto& run : line.runs) {
                // Runs with no colour draw no visible ink, so they cannot force a clip.
                if (!run.face || run.glyphs.empty() || run.color.isNone())
                    continue;
                if (run.face->syntheticBold || run.face->syntheticItalic)
                    return false;
                const EmbeddedFont& font = res_.fonts.get(*run.face, res_.objects);
                // Converts ink boxes in thousandths of an em into px for this run's size.
                double scale = run.size * kPxPerPt / 1000.0;
                for (const auto& g : run.glyphs) {
                    EmbeddedFont::InkBox ink;
                    // Glyph 0 and glyphs without an ink box are skipped, so they do not keep the
                    // clip.
                    if (g.id == 0 || !font.inkBox(g.id, ink))
                        continue;
                    // Ink top and bottom are subtracted from the baseline because px y grows
                    // downward.
                    if (g.x + ink.left * scale < box.x + kMargin ||
                        g.x + ink.right * scale > box.right() - kMargin ||
                        g.y - ink.top * scale < box.y + kMargin ||
                        g.y - ink.bottom * scale > box.bottom() - kMargin)
                        return false;
                }
            }
        return true;
    }

    void decorations(const std::vector<TextLine>& lines)
    {
        for (const auto& line : lines)
            for (const auto& run : line.runs) {
                if (run.glyphs.empty() || !(run.underline || run.strikeout))
                    continue;
                double x0 = run.glyphs.front().x;
                double x1 = run.glyphs.back().x + run.glyphs.back().advance;
                double baseline = run.glyphs.front().y;
                // Without a font-supplied thickness, one eighteenth of the font size in px is
                // used.
                double thick = run.underlineThickness > 0 ? run.underlineThickness : run.size * kPxPerPt / 18;
                if (run.underline)
                    c_.fillRect({x0, baseline + run.underlinePosition - thick / 2, x1 - x0, thick},
                                run.color);
                if (run.strikeout)
                    c_.fillRect({x0, baseline - run.strikeoutPosition - thick / 2, x1 - x0, thick},
                                run.color);
            }
    }

    static bool hasDecorations(const std::vector<TextLine>& lines)
    {
        for (const auto& line : lines)
            for (const auto& run : line.runs)
                if (!run.glyphs.empty() && (run.underline || run.strikeout))
                    return true;
        return false;
    }

    void paintContent(const PreparedItem& item, const TextContent& text, bool watermark)
    {
        if (!hasGlyphs(text.lines))
            return;
        // Unclipped, unrotated text goes into the text object that is already open.
        bool clip = text.clip && !inkInside(text.lines, item.box);
        // Placed text needs save and restore, so it cannot stay inside the open text object; that
        // is why insideText is !placed.
        bool placed = clip || text.rotation != 0;
        // Blanks say nothing to a reader: drawn, but not read.
        if (isBlankText(text) && !watermark)
            c_.beginArtifact(!placed);
        else
            beginContent(item, "P", {}, !placed);
        if (placed) {
            c_.save();
            placeBox(item.box, clip, text.rotation);
        }
        glyphs(text.lines);
        if (placed)
            c_.restore();
        c_.endMarked();
        if (hasDecorations(text.lines)) {
            watermark ? c_.beginWatermarkArtifact() : c_.beginArtifact();
            c_.save();
            // Uses text.clip rather than clip: the ink test covered glyphs only, not these bars.
            placeBox(item.box, text.clip, text.rotation);
            decorations(text.lines);
            c_.restore();
            c_.endMarked();
        }
    }

    void paintContent(const PreparedItem&, const LineContent& line, bool watermark)
    {
        paintArtifact(lineGeometry(line), watermark);
    }

    void paintContent(const PreparedItem& item, const ShapeContent& shape, bool watermark)
    {
        if (const auto paint = shapeGeometry(item.box, shape))
            paintArtifact({*paint}, watermark);
    }

    void paintContent(const PreparedItem& item, const PictureContent& picture, bool)
    {
        int id = res_.images.get(picture, res_.objects);
        const Rect& p = picture.placement;
        // Id 0 means the image could not be provided; an empty placement would draw nothing.
        if (id == 0 || p.w <= 0 || p.h <= 0)
            return;
        // The resource name follows the object id, e.g. id 12 becomes /Im12 in the page's XObject
        // map.
        std::string resource = "Im" + std::to_string(id);
        out_.xobjects[resource] = id;
        beginContent(item, "Figure", picture.altText.empty() ? "Picture" : picture.altText);
        c_.save();
        c_.clipRect(item.box);
        // Maps the image's unit square onto the placement; the negative height cancels the page
        // flip so the image stands upright, e.g. (10, 20, 100, 50) gives "100 0 0 -50 10 70 cm".
        c_.raw(num(p.w) + " 0 0 " + num(-p.h) + " " + num(p.x) + " " + num(p.y + p.h) + " cm\n/" + resource +
               " Do\n");
        c_.restore();
        c_.endMarked();
    }

    void paintContent(const PreparedItem& item, const BarcodeContent& code, bool)
    {
        // A barcode with nothing to draw opens no tagged content.
        if (code.bars.empty() && code.hexagons.empty() && code.rings.empty() && !hasGlyphs(code.textLines))
            return;
        beginContent(item, "Figure", barcodeDescription(code));
        // Not clipped, like every other painter: the box is sized to the symbol, and a
        // symbol cut at the box's edge would no longer scan.
        bool rotated = code.rotation != 0;
        if (rotated) {
            c_.save();
            placeBox(item.box, false, code.rotation);
        }
        for (const PathPaint& p : barcodeGeometry(code))
            c_.paint(p);
        if (hasGlyphs(code.textLines))
            glyphs(code.textLines);
        if (rotated)
            c_.restore();
        c_.endMarked();
    }

    void paintContent(const PreparedItem& item, const CheckBoxContent& box, bool)
    {
        const auto mark = checkMarkGeometry(item.box, box);
        // No mark geometry means nothing is drawn and no figure is tagged.
        if (!mark)
            return;
        beginContent(item, "Figure", box.checked ? "Checked" : "Unchecked");
        c_.paint(*mark);
        c_.endMarked();
    }
};

}  // namespace

PaintedPage paintPage(const PreparedPage& page, DocumentResources& resources,
                      const std::vector<bool>& runningHeadings)
{
    // The temporary painter lives until the end of the full expression, long enough for paint to
    // return its moved result.
    return PagePainter(page, resources, runningHeadings).paint();
}

}  // namespace pt::engine::pdf
