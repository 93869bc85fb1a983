#include "engine/export/pdf/pdf_page_painter.h"

#include "engine/export/pdf/pdf_glyph_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pt::engine::pdf {

namespace {

class PagePainter {
public:
    PagePainter(const PreparedPage& page, DocumentResources& res) : page_(page), res_(res) {}

    PaintedPage paint()
    {
        double heightPt = page_.heightPx() * kPtPerPx;
        // Drawing in px, top down: a scale of kPtPerPx, written as the content always had it.
        c_.raw("0.75 0 0 -0.75 0 " + num(heightPt, 4) + " cm\n");
        if (!page_.background.isNone()) {
            c_.beginArtifact();
            c_.fillRect({0, 0, page_.widthPx(), page_.heightPx()}, page_.background);
            c_.endMarked();
        }
        for (const auto& item : page_.items)
            paintItem(item);
        out_.content = std::move(c_.bytes());
        return std::move(out_);
    }

private:
    const PreparedPage& page_;
    DocumentResources& res_;
    Content c_;
    PaintedPage out_;

    int nextTag(std::string role, std::string alt = {})
    {
        out_.tagged.push_back({std::move(role), std::move(alt)});
        return static_cast<int>(out_.tagged.size()) - 1;
    }

    void paintItem(const PreparedItem& item)
    {
        bool watermark = item.watermark;
        bool hasBackground = item.frame.shadowWidth > 0 || !item.fill.isNone();
        if (hasBackground) {
            watermark ? c_.beginWatermarkArtifact() : c_.beginArtifact();
            shadow(item);
            c_.fillRect(item.box, item.fill);
            c_.endMarked();
        }
        std::visit([&](const auto& content) { paintContent(item, content, watermark); }, item.content);
        if (item.frame.any()) {
            watermark ? c_.beginWatermarkArtifact() : c_.beginArtifact();
            frame(item);
            c_.endMarked();
        }
    }

    void shadow(const PreparedItem& item)
    {
        double sw = item.frame.shadowWidth;
        if (sw <= 0)
            return;
        const Rect& b = item.box;
        c_.fillRect({b.x + sw, b.bottom(), b.w, sw}, item.frame.shadowColor);
        c_.fillRect({b.right(), b.y + sw, sw, b.h}, item.frame.shadowColor);
    }

    static bool sameStyle(const Stroke& a, const Stroke& b)
    {
        return a.width == b.width && a.color == b.color && a.style == b.style;
    }

    // The sides in the order top, left, bottom, right, each side with the ones before
    // it of the same style stroked as one path.
    void frame(const PreparedItem& item)
    {
        const Frame& f = item.frame;
        const Rect& b = item.box;
        struct Side {
            bool shown;
            Point from, to;
            const Stroke& stroke;
        } sides[] = {
            {f.top, {b.x, b.y}, {b.right(), b.y}, f.topLine},
            {f.left, {b.x, b.y}, {b.x, b.bottom()}, f.leftLine},
            {f.bottom, {b.x, b.bottom()}, {b.right(), b.bottom()}, f.bottomLine},
            {f.right, {b.right(), b.y}, {b.right(), b.bottom()}, f.rightLine},
        };
        const Stroke* open = nullptr;
        for (const Side& side : sides) {
            if (!side.shown || side.stroke.color.isNone() || side.stroke.width <= 0)
                continue;
            if (open && !sameStyle(*open, side.stroke)) {
                c_.stroke();
                open = nullptr;
            }
            if (!open)
                c_.strokeStyle(side.stroke);
            if (c_.lineSegments(side.from, side.to, side.stroke))
                open = &side.stroke;
        }
        if (open)
            c_.stroke();
    }

    // Clip and rotation of an item's drawing; the caller has saved the state.
    void placeBox(const Rect& box, bool clip, double rotation)
    {
        if (clip)
            c_.clipRect(box);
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
        GlyphWriter writer(c_, res_, out_);
        for (const auto& line : lines)
            for (const auto& run : line.runs)
                writer.run(run);
    }

    // True when every glyph's ink lies a pixel or more inside the box, so a clip to the
    // box would cut nothing. Synthetic styles (slant, outline stroke) keep their clip.
    bool inkInside(const std::vector<TextLine>& lines, const Rect& box)
    {
        constexpr double kMargin = 1.0;
        for (const auto& line : lines)
            for (const auto& run : line.runs) {
                if (!run.face || run.glyphs.empty() || run.color.isNone())
                    continue;
                if (run.face->syntheticBold || run.face->syntheticItalic)
                    return false;
                const EmbeddedFont& font = res_.fonts.get(*run.face, res_.objects);
                double scale = run.size * kPxPerPt / 1000.0;
                for (const auto& g : run.glyphs) {
                    EmbeddedFont::InkBox ink;
                    if (g.id == 0 || !font.inkBox(g.id, ink))
                        continue;
                    if (g.x + ink.left * scale < box.x + kMargin || g.x + ink.right * scale > box.right() - kMargin ||
                        g.y - ink.top * scale < box.y + kMargin || g.y - ink.bottom * scale > box.bottom() - kMargin)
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
                double thick = run.underlineThickness > 0 ? run.underlineThickness : run.size * kPxPerPt / 18;
                if (run.underline)
                    c_.fillRect({x0, baseline + run.underlinePosition - thick / 2, x1 - x0, thick}, run.color);
                if (run.strikeout)
                    c_.fillRect({x0, baseline - run.strikeoutPosition - thick / 2, x1 - x0, thick}, run.color);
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
        bool placed = clip || text.rotation != 0;
        if (watermark)
            c_.beginWatermarkArtifact(!placed);
        else
            c_.beginTagged("P", nextTag("P"), !placed);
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
            placeBox(item.box, text.clip, text.rotation);
            decorations(text.lines);
            c_.restore();
            c_.endMarked();
        }
    }

    void arrowHead(Point tip, Point from, const Stroke& s)
    {
        double dx = tip.x - from.x, dy = tip.y - from.y;
        double len = std::hypot(dx, dy);
        if (len == 0)
            return;
        double ux = dx / len, uy = dy / len;
        double length = std::max(10.0, 4 * s.width), half = length / 3;
        double bx = tip.x - ux * length, by = tip.y - uy * length;
        c_.moveTo(bx - uy * half, by + ux * half);
        c_.lineTo(tip.x, tip.y);
        c_.lineTo(bx + uy * half, by - ux * half);
        c_.stroke();
    }

    void paintContent(const PreparedItem&, const LineContent& line, bool watermark)
    {
        if (line.stroke.color.isNone() || line.stroke.width <= 0)
            return;
        watermark ? c_.beginWatermarkArtifact() : c_.beginArtifact();
        c_.strokeLine(line.from, line.to, line.stroke);
        if (line.arrowStart || line.arrowEnd) {
            c_.noDash();
            c_.lineCap(0);
            c_.lineJoin(0);
            if (line.arrowEnd)
                arrowHead(line.to, line.from, line.stroke);
            if (line.arrowStart)
                arrowHead(line.from, line.to, line.stroke);
        }
        c_.endMarked();
    }

    void paintContent(const PreparedItem& item, const ShapeContent& shape, bool watermark)
    {
        bool stroke = !shape.stroke.color.isNone() && shape.stroke.width > 0;
        bool fill = !shape.fill.isNone();
        if (!stroke && !fill)
            return;
        double inset = stroke ? shape.stroke.width / 2 : 0;
        Rect r{item.box.x + inset, item.box.y + inset, std::max(0.0, item.box.w - 2 * inset),
               std::max(0.0, item.box.h - 2 * inset)};
        watermark ? c_.beginWatermarkArtifact() : c_.beginArtifact();
        if (fill)
            c_.fillColor(shape.fill);
        if (stroke) {
            c_.strokeColor(shape.stroke.color);
            c_.lineWidth(shape.stroke.width);
            c_.dash(shape.stroke.style == LineStyle::Double ? LineStyle::Solid : shape.stroke.style,
                    shape.stroke.width);
            c_.lineCap(0);
            c_.lineJoin(0);
        }
        bool closedShape = true;
        switch (shape.kind) {
        case ShapeKind::Rectangle: c_.rect(r); break;
        case ShapeKind::RoundRectangle: c_.roundRect(r, shape.curve); break;
        case ShapeKind::Ellipse: c_.ellipse(r); break;
        case ShapeKind::Triangle:
            c_.polygon({{r.x + r.w / 2, r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}});
            break;
        case ShapeKind::Diamond:
            c_.polygon({{r.x + r.w / 2, r.y}, {r.right(), r.y + r.h / 2}, {r.x + r.w / 2, r.bottom()},
                        {r.x, r.y + r.h / 2}});
            break;
        case ShapeKind::Diagonal1:
            c_.moveTo(r.x, r.bottom());
            c_.lineTo(r.right(), r.y);
            closedShape = false;
            break;
        case ShapeKind::Diagonal2:
            c_.moveTo(r.x, r.y);
            c_.lineTo(r.right(), r.bottom());
            closedShape = false;
            break;
        }
        if (!closedShape)
            stroke ? c_.stroke() : c_.endPath();
        else if (fill && stroke)
            c_.fillStroke();
        else if (fill)
            c_.fill();
        else
            c_.stroke();
        c_.endMarked();
    }

    void paintContent(const PreparedItem& item, const PictureContent& picture, bool watermark)
    {
        int id = res_.images.get(picture, res_.objects);
        const Rect& p = picture.placement;
        if (id == 0 || p.w <= 0 || p.h <= 0)
            return;
        std::string resource = "Im" + std::to_string(id);
        out_.xobjects[resource] = id;
        if (watermark)
            c_.beginWatermarkArtifact();
        else
            c_.beginTagged("Figure", nextTag("Figure", picture.altText.empty() ? item.name : picture.altText));
        c_.save();
        c_.clipRect(item.box);
        c_.raw(num(p.w) + " 0 0 " + num(-p.h) + " " + num(p.x) + " " + num(p.y + p.h) + " cm\n/" + resource +
               " Do\n");
        c_.restore();
        c_.endMarked();
    }

    void paintContent(const PreparedItem& item, const BarcodeContent& code, bool watermark)
    {
        if (code.bars.empty() && code.hexagons.empty() && code.rings.empty() && !hasGlyphs(code.textLines))
            return;
        if (watermark)
            c_.beginWatermarkArtifact();
        else
            c_.beginTagged("Figure", nextTag("Figure", code.data.empty() ? item.name : code.data));
        // Not clipped, like every other painter: the box is sized to the symbol, and a
        // symbol cut at the box's edge would no longer scan.
        bool rotated = code.rotation != 0;
        if (rotated) {
            c_.save();
            placeBox(item.box, false, code.rotation);
        }
        if (!code.bars.empty() || !code.hexagons.empty()) {
            c_.fillColor(code.barColor);
            for (const auto& bar : code.bars)
                c_.rect(bar);
            for (const auto& hex : code.hexagons) {
                std::vector<Point> corners;
                for (int k = 0; k < 6; ++k) {
                    double a = (90 + 60 * k) * std::numbers::pi / 180;
                    corners.push_back({hex.center.x + hex.diameter / 2 * std::cos(a),
                                       hex.center.y + hex.diameter / 2 * std::sin(a)});
                }
                c_.polygon(corners);
            }
            c_.fill();
        }
        if (!code.rings.empty()) {
            c_.strokeColor(code.barColor);
            c_.noDash();
            for (const auto& ring : code.rings) {
                c_.lineWidth(ring.width);
                c_.ellipse({ring.center.x - ring.radius, ring.center.y - ring.radius, 2 * ring.radius,
                            2 * ring.radius});
                c_.stroke();
            }
        }
        if (hasGlyphs(code.textLines))
            glyphs(code.textLines);
        if (rotated)
            c_.restore();
        c_.endMarked();
    }

    void mark(CheckStyle style, const Rect& r)
    {
        double cx = r.x + r.w / 2, cy = r.y + r.h / 2;
        switch (style) {
        case CheckStyle::Cross:
        case CheckStyle::LineCross:
            c_.moveTo(r.x, r.y);
            c_.lineTo(r.right(), r.bottom());
            c_.moveTo(r.right(), r.y);
            c_.lineTo(r.x, r.bottom());
            break;
        case CheckStyle::Check:
            c_.moveTo(r.x, cy);
            c_.lineTo(r.x + r.w * 0.4, r.bottom());
            c_.lineTo(r.right(), r.y);
            break;
        case CheckStyle::Plus:
            c_.moveTo(cx, r.y);
            c_.lineTo(cx, r.bottom());
            c_.moveTo(r.x, cy);
            c_.lineTo(r.right(), cy);
            break;
        }
        c_.stroke();
    }

    void paintContent(const PreparedItem& item, const CheckBoxContent& box, bool watermark)
    {
        if (!box.checked && !box.showUnchecked)
            return;
        if (watermark)
            c_.beginWatermarkArtifact();
        else
            c_.beginTagged("Figure", nextTag("Figure", box.checked ? "Checked" : "Unchecked"));
        const Rect& b = item.box;
        double side = std::min(b.w, b.h);
        double inset = side * 0.2;
        Rect r{b.x + (b.w - side) / 2 + inset, b.y + (b.h - side) / 2 + inset, side - 2 * inset, side - 2 * inset};
        c_.strokeColor(box.checkColor);
        c_.lineWidth(std::max(1.0, side / (box.checked && box.checkStyle == CheckStyle::LineCross ? 16 : 8)));
        c_.noDash();
        c_.lineCap(1);
        c_.lineJoin(1);
        mark(box.checked ? box.checkStyle : box.uncheckStyle, r);
        c_.endMarked();
    }
};

}  // namespace

PaintedPage paintPage(const PreparedPage& page, DocumentResources& resources)
{
    return PagePainter(page, resources).paint();
}

}  // namespace pt::engine::pdf
