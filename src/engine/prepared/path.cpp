/*
 * Records path segments in order. Each shape helper opens a subpath with a move and ends it with a
 * close, so shapes added to one Path stay separate. `straightLines` reads the list back and
 * succeeds only for a run of move-then-line pairs, like those `strokeLines` and `frameGeometry`
 * produce.
 */
#include "engine/prepared/path.h"

#include <algorithm>

namespace pt::engine {

namespace {

// Control point distance of a quarter circle drawn as one cubic segment.
constexpr double kArc = 0.5522847498;

}  // namespace

void Path::addRect(const Rect& r)
{
    addPolygon({{r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}});
}

void Path::addPolygon(const std::vector<Point>& corners)
{
    // An empty list adds nothing, not even a lone move.
    if (corners.empty())
        return;
    moveTo(corners.front());
    for (std::size_t i = 1; i < corners.size(); ++i)
        lineTo(corners[i]);
    close();
}

void Path::addEllipse(const Rect& r)
{
    // Four quarter arcs start at the rightmost point and pass the bottom (y-down), left and top
    // before returning.
    const double rx = r.w / 2, ry = r.h / 2, cx = r.x + rx, cy = r.y + ry;
    const double kx = rx * kArc, ky = ry * kArc;
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    close();
}

void Path::addRoundRect(const Rect& r, double radius)
{
    // The radius is clamped to half the shorter side so that opposite corners never overlap. A
    // 30×10 rectangle with radius 8 uses 5, and zero or less falls back to a plain rectangle.
    const double rad = std::clamp(radius, 0.0, std::min(r.w, r.h) / 2);
    if (rad <= 0) {
        addRect(r);
        return;
    }
    // Each control point lies rad·kArc from its arc end toward the corner, which is `k` from the
    // corner itself.
    const double k = rad * (1 - kArc);
    const double x0 = r.x, y0 = r.y, x1 = r.right(), y1 = r.bottom();
    moveTo({x0 + rad, y0});
    lineTo({x1 - rad, y0});
    curveTo({x1 - k, y0}, {x1, y0 + k}, {x1, y0 + rad});
    lineTo({x1, y1 - rad});
    curveTo({x1, y1 - k}, {x1 - k, y1}, {x1 - rad, y1});
    lineTo({x0 + rad, y1});
    curveTo({x0 + k, y1}, {x0, y1 - k}, {x0, y1 - rad});
    lineTo({x0, y0 + rad});
    curveTo({x0, y0 + k}, {x0 + k, y0}, {x0 + rad, y0});
    close();
}

void Path::append(const Path& other)
{
    // The other path's subpaths are copied unchanged, so `frameGeometry` can gather several sides
    // into one paint.
    segments_.insert(segments_.end(), other.segments_.begin(), other.segments_.end());
}

std::vector<std::pair<Point, Point>> Path::straightLines() const
{
    std::vector<std::pair<Point, Point>> lines;
    // Segments are read in move-line pairs from index 0. Any curve or close breaks the pattern and
    // gives an empty result. A path from `addRect` (move, three lines, close) gives empty, while a
    // Double line from `strokeLines` gives two pairs.
    for (std::size_t i = 0; i < segments_.size(); i += 2) {
        if (i + 1 >= segments_.size() || segments_[i].kind != PathSegment::Kind::Move ||
            segments_[i + 1].kind != PathSegment::Kind::Line)
            return {};
        lines.emplace_back(segments_[i].to, segments_[i + 1].to);
    }
    return lines;
}

}  // namespace pt::engine
