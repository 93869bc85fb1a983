/*
 * Turns prepared items into lists of PathPaint in painting order, without any shared state.
 * `penFor` and `dashPattern` derive pens from strokes, and `strokeLines` expands a Double style
 * into two offset lines. The local helpers wrap a path as a fill-only or pen-only paint. Frames,
 * lines and shapes all build their pens through `penFor`. Arrow heads, check marks and barcode
 * rings set their own caps or widths.
 */
#include "engine/prepared/item_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pt::engine {

namespace {

// A stroke with no colour or zero width paints nothing, so callers skip it rather than emit an
// invisible pen.
bool drawn(const Stroke& s) { return !s.color.isNone() && s.width > 0; }

Point along(Point from, Point unit, double distance)
{
    return {from.x + unit.x * distance, from.y + unit.y * distance};
}

PathPaint filled(Path path, Color color)
{
    PathPaint paint;
    paint.path = std::move(path);
    paint.fill = color;
    return paint;
}

PathPaint stroked(Path path, Pen pen)
{
    PathPaint paint;
    paint.path = std::move(path);
    paint.pen = std::move(pen);
    return paint;
}

// The head at `tip` of a line coming from `from`: `length` back along the line and
// `halfWidth` to either side of it.
PathPaint arrowHead(Point tip, Point from, const LineContent& line)
{
    // `len` is nonzero because `lineGeometry` calls this only when the end points differ. Example:
    // tip (100,0), from (0,0), length 20 and width 5 give base (80,0), left (80,5) and right
    // (80,-5).
    const double dx = tip.x - from.x, dy = tip.y - from.y, len = std::hypot(dx, dy);
    const Point unit{dx / len, dy / len}, normal{-unit.y, unit.x};
    const Point base = along(tip, unit, -line.arrowLength);
    const Point left = along(base, normal, line.arrowWidth), right = along(base, normal, -line.arrowWidth);
    Path path;
    // A solid head is a triangle filled in the line's colour, with no pen.
    if (line.arrowSolid) {
        path.addPolygon({left, tip, right});
        return filled(std::move(path), line.stroke.color);
    }
    path.moveTo(left);
    path.lineTo(tip);
    path.lineTo(right);
    Pen pen = penFor(line.stroke);
    // The open head keeps the line's colour and width, but it is drawn undashed with butt caps and
    // a miter join, so the tip stays pointed.
    pen.dashes.clear();
    pen.cap = LineCap::Butt;
    pen.join = LineJoin::Miter;
    return stroked(std::move(path), std::move(pen));
}

}  // namespace

std::vector<double> dashPattern(LineStyle style, double width)
{
    // The unit is at least 1 px, so hairlines still show their dashes. Width 0.5 Dash gives {4,2},
    // and width 2 gives {8,4}.
    const double u = std::max(width, 1.0);
    switch (style) {
    case LineStyle::Dash: return {4 * u, 2 * u};
    case LineStyle::Dot: return {u, u};
    case LineStyle::DashDot: return {4 * u, 2 * u, u, 2 * u};
    case LineStyle::DashDotDot: return {4 * u, 2 * u, u, 2 * u, u, 2 * u};
    case LineStyle::Solid:
    // Double draws solid lines; its two lines come from `strokeLines`, not from dashes.
    case LineStyle::Double: return {};
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

Pen penFor(const Stroke& stroke)
{
    Pen pen;
    pen.color = stroke.color;
    pen.width = stroke.width;
    pen.dashes = dashPattern(stroke.style, stroke.width);
    pen.cap = pen.dashes.empty() ? LineCap::Square : LineCap::Butt;
    return pen;
}

Path strokeLines(Point a, Point b, const Stroke& stroke)
{
    Path path;
    if (stroke.style != LineStyle::Double) {
        path.moveTo(a);
        path.lineTo(b);
        return path;
    }
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // A zero-length Double line has no direction to offset along, so it yields an empty path,
    // which callers skip.
    if (len == 0)
        return path;
    // Example: a from (0,0) to b (10,0) with width 1 gives n = (0,1), so the two lines run at y =
    // -1 and y = 1.
    const double nx = -dy / len * stroke.width, ny = dx / len * stroke.width;
    for (int side : {-1, 1}) {
        path.moveTo({a.x + side * nx, a.y + side * ny});
        path.lineTo({b.x + side * nx, b.y + side * ny});
    }
    return path;
}

std::vector<PathPaint> backgroundGeometry(const PreparedItem& item)
{
    std::vector<PathPaint> out;
    const Rect& b = item.box;
    // The strips form an L offset by `sw` that does not overlap the box. For box (0,0,100,50) and
    // sw 4, they are (4,50,100,4) below and (100,4,4,46) to the right.
    const double sw = item.frame.shadowWidth;
    if (sw > 0 && !item.frame.shadowColor.isNone()) {
        Path shadow;
        shadow.addRect({b.x + sw, b.bottom(), b.w, sw});
        shadow.addRect({b.right(), b.y + sw, sw, b.h - sw});
        out.push_back(filled(std::move(shadow), item.frame.shadowColor));
    }
    // The fill comes after the shadow, and an empty box gets no fill paint.
    if (!item.fill.isNone() && b.w > 0 && b.h > 0) {
        Path fill;
        fill.addRect(b);
        out.push_back(filled(std::move(fill), item.fill));
    }
    return out;
}

std::vector<PathPaint> frameGeometry(const PreparedItem& item)
{
    const Frame& f = item.frame;
    const Rect& b = item.box;
    struct Side {
        bool shown;
        Point from, to;
        const Stroke& stroke;
    };
    // The top and bottom sides run left to right, and the left and right sides run top to bottom.
    const Side sides[] = {
        {f.top, {b.x, b.y}, {b.right(), b.y}, f.topLine},
        {f.left, {b.x, b.y}, {b.x, b.bottom()}, f.leftLine},
        {f.bottom, {b.x, b.bottom()}, {b.right(), b.bottom()}, f.bottomLine},
        {f.right, {b.right(), b.y}, {b.right(), b.bottom()}, f.rightLine},
    };
    std::vector<PathPaint> out;
    // `open` is the stroke of the last paint pushed. A side whose width, colour and style equal it
    // is appended to that paint, so only sides next to each other in this order merge: top and
    // bottom alike with a different left side give three paints.
    const Stroke* open = nullptr;
    for (const Side& side : sides) {
        if (!side.shown || !drawn(side.stroke))
            continue;
        const Path lines = strokeLines(side.from, side.to, side.stroke);
        if (lines.empty())
            continue;
        const bool sameAsOpen = open && open->width == side.stroke.width &&
                                open->color == side.stroke.color && open->style == side.stroke.style;
        if (!sameAsOpen)
            out.push_back(stroked({}, penFor(side.stroke)));
        // `out.back()` always exists here, since either a paint was just pushed or `sameAsOpen`
        // implies an earlier one.
        out.back().path.append(lines);
        open = &side.stroke;
    }
    return out;
}

std::vector<PathPaint> lineGeometry(const LineContent& line)
{
    std::vector<PathPaint> out;
    if (!drawn(line.stroke))
        return out;
    Pen pen = penFor(line.stroke);
    const bool arrows = line.arrowStart || line.arrowEnd;
    if (arrows)
        pen.cap = LineCap::Butt;  // a square end would stand out past the arrow's tip
    Path path = strokeLines(line.from, line.to, line.stroke);
    if (path.empty())
        return out;
    out.push_back(stroked(std::move(path), std::move(pen)));
    // A solid zero-length line still passes the empty check above, so this test keeps `arrowHead`
    // from dividing by zero.
    const bool hasLength = line.from.x != line.to.x || line.from.y != line.to.y;
    if (hasLength && line.arrowLength > 0) {
        // The end head points away from `from`, and the start head away from `to`.
        if (line.arrowEnd)
            out.push_back(arrowHead(line.to, line.from, line));
        if (line.arrowStart)
            out.push_back(arrowHead(line.from, line.to, line));
    }
    return out;
}

std::optional<PathPaint> shapeGeometry(const Rect& box, const ShapeContent& shape)
{
    const bool stroke = drawn(shape.stroke);
    const bool fill = !shape.fill.isNone();
    if (!stroke && !fill)
        return std::nullopt;
    // Example: box (0,0,40,20) with stroke width 2 gives r (1,1,38,18), so the outer edge of the
    // stroke meets the box.
    const double inset = stroke ? shape.stroke.width / 2 : 0;
    const Rect r{box.x + inset, box.y + inset, std::max(0.0, box.w - 2 * inset),
                 std::max(0.0, box.h - 2 * inset)};
    PathPaint paint;
    bool closed = true;
    switch (shape.kind) {
    case ShapeKind::Rectangle: paint.path.addRect(r); break;
    case ShapeKind::RoundRectangle:
        // No curve set: corners a quarter of the shorter side, as a designer draws them.
        paint.path.addRoundRect(r, shape.curve > 0 ? shape.curve : std::min(r.w, r.h) / 4);
        break;
    case ShapeKind::Ellipse: paint.path.addEllipse(r); break;
    case ShapeKind::Triangle:
        paint.path.addPolygon({{r.x + r.w / 2, r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}});
        break;
    case ShapeKind::Diamond:
        paint.path.addPolygon({{r.x + r.w / 2, r.y},
                               {r.right(), r.y + r.h / 2},
                               {r.x + r.w / 2, r.bottom()},
                               {r.x, r.y + r.h / 2}});
        break;
    case ShapeKind::Diagonal1:
        paint.path.moveTo({r.x, r.bottom()});
        paint.path.lineTo({r.right(), r.y});
        closed = false;
        break;
    case ShapeKind::Diagonal2:
        paint.path.moveTo({r.x, r.y});
        paint.path.lineTo({r.right(), r.bottom()});
        closed = false;
        break;
    }
    // Diagonals are open paths that cannot be filled, so without a stroke there is nothing to
    // draw.
    if (!closed && !stroke)
        return std::nullopt;
    if (closed && fill)
        paint.fill = shape.fill;
    if (stroke) {
        Stroke s = shape.stroke;
        // A Double stroke on a shape is drawn as one solid line of its width.
        if (s.style == LineStyle::Double)
            s.style = LineStyle::Solid;
        Pen pen = penFor(s);
        // Butt caps stop diagonal ends at the corners of r instead of extending past them.
        pen.cap = LineCap::Butt;
        paint.pen = std::move(pen);
    }
    return paint;
}

std::optional<PathPaint> checkMarkGeometry(const Rect& box, const CheckBoxContent& check)
{
    // Nothing is drawn for an unchecked box unless unchecked marks are shown.
    if (!check.checked && !check.showUnchecked)
        return std::nullopt;
    const CheckStyle style = check.checked ? check.checkStyle : check.uncheckStyle;
    const double side = std::min(box.w, box.h);
    if (side <= 0)
        return std::nullopt;
    // Example: box (0,0,30,20) gives side 20, square (5,0,20,20), inset 4, r (9,4,12,12) and pen
    // width 2.5.
    const Rect square{box.x + (box.w - side) / 2, box.y + (box.h - side) / 2, side, side};
    const double inset = side * 0.2;
    const Rect r{square.x + inset, square.y + inset, side - 2 * inset, side - 2 * inset};
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    Path path;
    Pen pen;
    pen.color = check.checkColor;
    pen.width = std::max(1.0, side / 8);
    pen.cap = LineCap::Round;
    pen.join = LineJoin::Round;
    switch (style) {
    case CheckStyle::Cross:
        path.moveTo({r.x, r.y});
        path.lineTo({r.right(), r.bottom()});
        path.moveTo({r.right(), r.y});
        path.lineTo({r.x, r.bottom()});
        break;
    case CheckStyle::Check:
        path.moveTo({r.x, cy});
        path.lineTo({r.x + r.w * 0.4, r.bottom()});
        path.lineTo({r.right(), r.y});
        break;
    case CheckStyle::LineCross:
        // Thin lines from corner to corner of the whole square.
        pen.width = std::max(1.0, side / 16);
        pen.cap = LineCap::Butt;
        path.moveTo({square.x, square.y});
        path.lineTo({square.right(), square.bottom()});
        path.moveTo({square.right(), square.y});
        path.lineTo({square.x, square.bottom()});
        break;
    case CheckStyle::Plus:
        path.moveTo({cx, r.y});
        path.lineTo({cx, r.bottom()});
        path.moveTo({r.x, cy});
        path.lineTo({r.right(), cy});
        break;
    }
    // Marks are stroked only, never filled.
    return stroked(std::move(path), std::move(pen));
}

std::vector<PathPaint> barcodeGeometry(const BarcodeContent& code)
{
    std::vector<PathPaint> out;
    Path modules;
    for (const Rect& bar : code.bars)
        modules.addRect(bar);
    for (const Hexagon& hex : code.hexagons) {
        std::vector<Point> corners;
        for (int k = 0; k < 6; ++k) {
            // Corners start at 90°, which in y-down page space points straight below the centre.
            // `diameter` is corner to corner, so for diameter 10 at (0,0) the first corner is
            // (0,5).
            const double a = (90 + 60 * k) * std::numbers::pi / 180;
            corners.push_back({hex.center.x + hex.diameter / 2 * std::cos(a),
                               hex.center.y + hex.diameter / 2 * std::sin(a)});
        }
        modules.addPolygon(corners);
    }
    // Bars and hexagons share one fill, so a painter fills them in one operation.
    if (!modules.empty())
        out.push_back(filled(std::move(modules), code.barColor));
    // Each ring gets its own pen because widths differ per ring. The radius is measured to the
    // middle of the stroke.
    for (const Ring& ring : code.rings) {
        Path circle;
        circle.addEllipse(
            {ring.center.x - ring.radius, ring.center.y - ring.radius, 2 * ring.radius, 2 * ring.radius});
        Pen pen;
        pen.color = code.barColor;
        pen.width = ring.width;
        out.push_back(stroked(std::move(circle), std::move(pen)));
    }
    return out;
}

}  // namespace pt::engine
