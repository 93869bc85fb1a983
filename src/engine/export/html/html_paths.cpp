/*
 * Turns a painted path into absolutely placed div blocks. The path is first flattened into
 * subpaths of points. Each filled subpath of three or more points then becomes a polygon-clipped
 * block, and each stroked segment a rotated bar. A path holding any curve yields no blocks, since
 * polylines then returns nothing.
 */
#include "engine/export/html/html_paths.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/export/html/html_style.h"

namespace pt::engine::html {

namespace {

using Kind = PathSegment::Kind;

// The subpaths as point lists (closed ones flagged); empty when a curve is present.
struct Polyline {
    std::vector<Point> points;
    bool closed = false;
};

// Each Move opens a new subpath with its point. A Line before any Move opens an empty subpath
// whose first point is that Line's end.
std::vector<Polyline> polylines(const Path& path)
{
    std::vector<Polyline> out;
    for (const PathSegment& s : path.segments()) {
        switch (s.kind) {
        case Kind::Move: out.push_back({{s.to}, false}); break;
        case Kind::Line:
            if (out.empty())
                out.push_back({});
            out.back().points.push_back(s.to);
            break;
        case Kind::Close:
            if (!out.empty())
                out.back().closed = true;
            break;
        // One curve anywhere discards every subpath collected so far and the rest of the path.
        case Kind::Curve: return {};
        }
    }
    return out;
}

// "transparent 0 4px, #000000 4px 6px": the pen's dashes as gradient stops.
std::string dashStops(const Pen& pen)
{
    const std::string ink = colour(pen.color);
    std::string stops;
    double at = 0;
    for (std::size_t i = 0; i < pen.dashes.size(); ++i) {
        const double next = at + pen.dashes[i];
        // Even-numbered dashes are ink and odd ones are gaps, each stop running from the total so
        // far to the next: dashes {4,2} give "ink 0px 4px,transparent 4px 6px", which the gradient
        // repeats.
        stops += (stops.empty() ? "" : ",") + (i % 2 ? std::string("transparent") : ink) + " " + px(at) +
                 " " + px(next);
        at = next;
    }
    return stops;
}

std::string segmentBlock(Point a, Point b, const Pen& pen)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double length = std::hypot(dx, dy);
    if (length <= 0)
        return {};
    const double width = std::max(pen.width, 0.5);
    if (pen.cap == LineCap::Square) {  // the stroke stands out half its width at both ends
        // The start moves back half a width along the segment and the length grows by a full
        // width: from (0,0) to (10,0) with width 2, the bar starts at x -1 and is 12 long.
        a = {a.x - dx / length * width / 2, a.y - dy / length * width / 2};
        length += width;
    }
    std::string style = "left:" + px(a.x) + ";top:" + px(a.y - width / 2) + ";width:" + px(length) +
                        ";height:" + px(width) + ";";
    if (pen.dashes.empty())
        style += "background:" + colour(pen.color) + ";";
    else
        style += "background:repeating-linear-gradient(to right," + dashStops(pen) + ");";
    // The bar turns about its left-middle point, which sits on the start point. A segment straight
    // down (dx 0, dy 10) turns by 90 degrees, and a level one gets no transform.
    const double angle = std::atan2(dy, dx) * 180 / std::numbers::pi;
    if (angle != 0)
        style += "transform-origin:0 " + px(width / 2) + ";transform:rotate(" + number(angle) + "deg);";
    return "<div style=\"" + style + "\"></div>\n";
}

std::string polygonBlock(const std::vector<Point>& points, Color fill)
{
    // Points must be non-empty. The bounding box becomes the block and the corners are written
    // relative to its top left, so a box with no width or height gives nothing.
    double left = points.front().x, top = points.front().y, right = left, bottom = top;
    for (const Point& p : points) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    if (right <= left || bottom <= top)
        return {};
    std::string corners;
    for (const Point& p : points)
        corners += (corners.empty() ? "" : ",") + px(p.x - left) + " " + px(p.y - top);
    return "<div style=\"left:" + px(left) + ";top:" + px(top) + ";width:" + px(right - left) +
           ";height:" + px(bottom - top) + ";background:" + colour(fill) + ";clip-path:polygon(" + corners +
           ")\"></div>\n";
}

}  // namespace

std::string pathBlocks(const PathPaint& paint)
{
    std::string out;
    const std::vector<Polyline> lines = polylines(paint.path);
    if (!paint.fill.isNone())
        for (const Polyline& line : lines)
            if (line.points.size() >= 3)
                out += polygonBlock(line.points, paint.fill);
    if (paint.pen && !paint.pen->color.isNone())
        for (const Polyline& line : lines) {
            for (std::size_t i = 1; i < line.points.size(); ++i)
                out += segmentBlock(line.points[i - 1], line.points[i], *paint.pen);
            // A closed subpath gets its closing segment only with three or more points, so a
            // closed two-point line is not drawn twice.
            if (line.closed && line.points.size() > 2)
                out += segmentBlock(line.points.back(), line.points.front(), *paint.pen);
        }
    return out;
}

}  // namespace pt::engine::html
