#pragma once
// Positions and sizes on a page, and the units the engine measures in: 1/96 inch
// ("px") for positions, points for font sizes, millimetres for paper.

namespace pt::engine {

inline constexpr double kPxPerMm = 3.77953;  // the engine's own factor (96 / 25.4)
inline constexpr double kPxPerPt = 96.0 / 72.0;
inline constexpr double kPtPerPx = 72.0 / 96.0;
// Positions and sizes closer than this (px) are equal: sums of stretched heights and
// decimal template values drift by far less.
inline constexpr double kLayoutEpsilon = 0.01;

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace pt::engine
