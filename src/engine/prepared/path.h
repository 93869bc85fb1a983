#pragma once
// A drawing path in page px: straight and cubic segments in subpaths. Every painter
// (PDF, JPEG, HTML) draws the paths the item geometry makes, so all formats show the
// same shapes.

#include <vector>

#include "engine/prepared/prepared_report.h"

namespace pt::engine {

struct PathSegment {
    enum class Kind { Move, Line, Curve, Close };
    Kind kind = Kind::Move;
    Point to;      // Move, Line, Curve: the end point
    Point c1, c2;  // Curve: the control points
};

class Path {
public:
    void moveTo(Point p) { segments_.push_back({PathSegment::Kind::Move, p, {}, {}}); }
    void lineTo(Point p) { segments_.push_back({PathSegment::Kind::Line, p, {}, {}}); }
    void curveTo(Point c1, Point c2, Point to)
    {
        segments_.push_back({PathSegment::Kind::Curve, to, c1, c2});
    }
    void close() { segments_.push_back({PathSegment::Kind::Close, {}, {}, {}}); }

    void addRect(const Rect& r);
    void addPolygon(const std::vector<Point>& corners);
    void addEllipse(const Rect& r);
    void addRoundRect(const Rect& r, double radius);
    void append(const Path& other);

    bool empty() const { return segments_.empty(); }
    const std::vector<PathSegment>& segments() const { return segments_; }
    // The subpaths that are one straight segment each, from their start to their end;
    // empty when any subpath is anything else.
    std::vector<std::pair<Point, Point>> straightLines() const;

private:
    std::vector<PathSegment> segments_;
};

}  // namespace pt::engine
