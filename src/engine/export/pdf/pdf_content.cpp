#include "engine/export/pdf/pdf_content.h"

#include "engine/export/pdf/pdf_objects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pt::engine::pdf {

namespace {

std::string colorOperands(const Color& c)
{
    return num(c.r / 255.0, 4) + " " + num(c.g / 255.0, 4) + " " + num(c.b / 255.0, 4);
}

// Cubic Bezier handle length for a quarter circle.
constexpr double kArc = 0.5522847498;

}  // namespace

void Content::fillColor(const Color& c)
{
    ops_ += colorOperands(c) + " rg\n";
}

void Content::strokeColor(const Color& c)
{
    ops_ += colorOperands(c) + " RG\n";
}

void Content::lineWidth(double w)
{
    ops_ += num(w) + " w\n";
}

void Content::dash(LineStyle style, double width)
{
    double u = std::max(width, 1.0);
    auto pattern = [&](std::initializer_list<double> parts) {
        std::string p = "[";
        for (double v : parts)
            p += num(v * u) + " ";
        p.back() = ']';
        ops_ += p + " 0 d 0 J\n";
    };
    switch (style) {
    case LineStyle::Dash: pattern({4, 2}); break;
    case LineStyle::Dot: pattern({1, 1}); break;
    case LineStyle::DashDot: pattern({4, 2, 1, 2}); break;
    case LineStyle::DashDotDot: pattern({4, 2, 1, 2, 1, 2}); break;
    case LineStyle::Solid:
    case LineStyle::Double: ops_ += "[] 0 d 2 J\n"; break;
    }
}

void Content::rotateAbout(double degrees, double cx, double cy)
{
    if (degrees == 0)
        return;
    double rad = degrees * std::numbers::pi / 180.0;
    double a = std::cos(rad), b = -std::sin(rad), c = std::sin(rad), d = std::cos(rad);
    double e = cx - (a * cx + c * cy);
    double f = cy - (b * cx + d * cy);
    ops_ += num(a, 6) + " " + num(b, 6) + " " + num(c, 6) + " " + num(d, 6) + " " + num(e) + " " + num(f) + " cm\n";
}

void Content::clipRect(const Rect& r)
{
    rect(r);
    ops_ += "W n\n";
}

void Content::rect(const Rect& r)
{
    ops_ += num(r.x) + " " + num(r.y) + " " + num(r.w) + " " + num(r.h) + " re\n";
}

void Content::moveTo(double x, double y)
{
    ops_ += num(x) + " " + num(y) + " m\n";
}

void Content::lineTo(double x, double y)
{
    ops_ += num(x) + " " + num(y) + " l\n";
}

void Content::curveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    ops_ += num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2) + " " + num(x3) + " " + num(y3) + " c\n";
}

void Content::ellipse(const Rect& r)
{
    double rx = r.w / 2, ry = r.h / 2;
    double cx = r.x + rx, cy = r.y + ry;
    double kx = rx * kArc, ky = ry * kArc;
    moveTo(cx + rx, cy);
    curveTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    curveTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    curveTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    curveTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    close();
}

void Content::roundRect(const Rect& r, double radius)
{
    double rad = std::clamp(radius, 0.0, std::min(r.w, r.h) / 2);
    if (rad <= 0) {
        rect(r);
        return;
    }
    double k = rad * (1 - kArc);
    double x0 = r.x, y0 = r.y, x1 = r.right(), y1 = r.bottom();
    moveTo(x0 + rad, y0);
    lineTo(x1 - rad, y0);
    curveTo(x1 - k, y0, x1, y0 + k, x1, y0 + rad);
    lineTo(x1, y1 - rad);
    curveTo(x1, y1 - k, x1 - k, y1, x1 - rad, y1);
    lineTo(x0 + rad, y1);
    curveTo(x0 + k, y1, x0, y1 - k, x0, y1 - rad);
    lineTo(x0, y0 + rad);
    curveTo(x0, y0 + k, x0 + k, y0, x0 + rad, y0);
    close();
}

void Content::polygon(const std::vector<Point>& points)
{
    if (points.empty())
        return;
    moveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        lineTo(points[i].x, points[i].y);
    close();
}

void Content::fillRect(const Rect& r, const Color& c)
{
    if (c.isNone() || r.w <= 0 || r.h <= 0)
        return;
    fillColor(c);
    rect(r);
    fill();
}

void Content::strokeLine(Point a, Point b, const Stroke& s)
{
    if (s.color.isNone() || s.width <= 0)
        return;
    strokeColor(s.color);
    lineWidth(s.width);
    dash(s.style, s.width);
    if (s.style != LineStyle::Double) {
        moveTo(a.x, a.y);
        lineTo(b.x, b.y);
        stroke();
        return;
    }
    double dx = b.x - a.x, dy = b.y - a.y;
    double len = std::hypot(dx, dy);
    if (len == 0)
        return;
    double nx = -dy / len * s.width, ny = dx / len * s.width;
    for (int side : {-1, 1}) {
        moveTo(a.x + side * nx, a.y + side * ny);
        lineTo(b.x + side * nx, b.y + side * ny);
    }
    stroke();
}

void Content::beginTagged(const char* tag, int mcid)
{
    ops_ += std::string("/") + tag + " << /MCID " + std::to_string(mcid) + " >> BDC\n";
}

}  // namespace pt::engine::pdf
