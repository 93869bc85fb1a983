#include "engine/export/pdf/pdf_content.h"

#include "engine/export/pdf/pdf_objects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace pt::engine::pdf {

namespace {

std::string colorOperands(const Color& c)
{
    return num(c.r / 255.0, 4) + " " + num(c.g / 255.0, 4) + " " + num(c.b / 255.0, 4);
}

// Cubic Bezier handle length for a quarter circle.
constexpr double kArc = 0.5522847498;

}  // namespace

std::string& Content::bytes()
{
    endText();
    return ops_;
}

void Content::raw(std::string_view ops)
{
    endText();
    ops_ += ops;
}

void Content::path(std::string_view ops)
{
    endText();
    ops_ += ops;
}

void Content::save()
{
    endText();
    ops_ += "q\n";
    saved_.push_back(state_);
}

void Content::restore()
{
    endText();
    ops_ += "Q\n";
    if (saved_.empty())
        throw std::logic_error("content stream restores a state it never saved");
    state_ = std::move(saved_.back());
    saved_.pop_back();
}

void Content::setState(std::string State::*part, std::string op)
{
    if (state_.*part == op)
        return;
    ops_ += op;
    state_.*part = std::move(op);
}

void Content::fillColor(const Color& c)
{
    setState(&State::fill, colorOperands(c) + " rg\n");
}

void Content::strokeColor(const Color& c)
{
    setState(&State::stroke, colorOperands(c) + " RG\n");
}

void Content::lineWidth(double w)
{
    setState(&State::width, num(w) + " w\n");
}

void Content::dashPattern(std::string_view pattern)
{
    setState(&State::dash, std::string(pattern) + " d\n");
}

void Content::lineCap(int cap)
{
    setState(&State::cap, std::to_string(cap) + " J\n");
}

void Content::lineJoin(int join)
{
    setState(&State::join, std::to_string(join) + " j\n");
}

void Content::dash(LineStyle style, double width)
{
    double u = std::max(width, 1.0);
    auto pattern = [&](std::initializer_list<double> parts) {
        std::string p = "[";
        for (double v : parts)
            p += num(v * u) + " ";
        p.back() = ']';
        dashPattern(p + " 0");
        lineCap(0);
    };
    switch (style) {
    case LineStyle::Dash: pattern({4, 2}); break;
    case LineStyle::Dot: pattern({1, 1}); break;
    case LineStyle::DashDot: pattern({4, 2, 1, 2}); break;
    case LineStyle::DashDotDot: pattern({4, 2, 1, 2, 1, 2}); break;
    case LineStyle::Solid:
    case LineStyle::Double:
        noDash();
        lineCap(2);
        break;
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
    raw(num(a, 6) + " " + num(b, 6) + " " + num(c, 6) + " " + num(d, 6) + " " + num(e) + " " + num(f) + " cm\n");
}

void Content::clipRect(const Rect& r)
{
    rect(r);
    path("W n\n");
}

void Content::rect(const Rect& r)
{
    operands({r.x, r.y, r.w, r.h}, "re\n");
}

void Content::moveTo(double x, double y)
{
    operands({x, y}, "m\n");
}

void Content::lineTo(double x, double y)
{
    operands({x, y}, "l\n");
}

void Content::curveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    operands({x1, y1, x2, y2, x3, y3}, "c\n");
}

void Content::operands(std::initializer_list<double> values, std::string_view op)
{
    endText();
    for (double v : values) {
        appendNum(ops_, v);
        ops_ += ' ';
    }
    ops_ += op;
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

void Content::strokeStyle(const Stroke& s)
{
    strokeColor(s.color);
    lineWidth(s.width);
    dash(s.style, s.width);
}

bool Content::lineSegments(Point a, Point b, const Stroke& s)
{
    if (s.color.isNone() || s.width <= 0)
        return false;
    if (s.style != LineStyle::Double) {
        moveTo(a.x, a.y);
        lineTo(b.x, b.y);
        return true;
    }
    double dx = b.x - a.x, dy = b.y - a.y;
    double len = std::hypot(dx, dy);
    if (len == 0)
        return false;
    double nx = -dy / len * s.width, ny = dx / len * s.width;
    for (int side : {-1, 1}) {
        moveTo(a.x + side * nx, a.y + side * ny);
        lineTo(b.x + side * nx, b.y + side * ny);
    }
    return true;
}

void Content::strokeLine(Point a, Point b, const Stroke& s)
{
    if (s.color.isNone() || s.width <= 0)
        return;
    strokeStyle(s);
    if (lineSegments(a, b, s))
        stroke();
}

void Content::beginText()
{
    if (inText_)
        return;
    ops_ += "BT\n";
    inText_ = true;
    textDepth_ = markedDepth_;
}

void Content::endText()
{
    if (!inText_)
        return;
    if (markedDepth_ != textDepth_)
        throw std::logic_error("marked content begun inside a text object must end inside it");
    ops_ += "ET\n";
    inText_ = false;
}

void Content::text(std::string_view ops)
{
    beginText();
    ops_ += ops;
}

void Content::font(const std::string& resource, double sizePx)
{
    setState(&State::font, "/" + resource + " " + num(sizePx) + " Tf\n");
}

void Content::textRender(int mode)
{
    setState(&State::render, std::to_string(mode) + " Tr\n");
}

void Content::marked(std::string_view op, bool insideText)
{
    if (insideText)
        beginText();
    else
        endText();
    ++markedDepth_;
    // An artifact right after the end of an equal one continues it: artifacts carry no
    // structure, so one sequence serves both.
    if (op.starts_with("/Artifact") && op == lastEnded_ && ops_.size() == lastEndedAt_) {
        ops_.resize(ops_.size() - 4);  // "EMC\n"
        openMarks_.push_back(std::move(lastEnded_));
        lastEnded_.clear();
        return;
    }
    ops_ += op;
    openMarks_.emplace_back(op);
}

void Content::beginTagged(const char* tag, int mcid, bool insideText)
{
    marked(std::string("/") + tag + " << /MCID " + std::to_string(mcid) + " >> BDC\n", insideText);
}

void Content::beginSpan(std::string_view properties)
{
    marked("/Span " + std::string(properties) + " BDC\n", true);
}

void Content::endMarked()
{
    if (openMarks_.empty())
        throw std::logic_error("content stream ends marked content it never began");
    // A sequence begun before the open text object ends after it.
    if (inText_ && markedDepth_ == textDepth_)
        endText();
    ops_ += "EMC\n";
    --markedDepth_;
    lastEnded_ = std::move(openMarks_.back());
    openMarks_.pop_back();
    lastEndedAt_ = ops_.size();
}

}  // namespace pt::engine::pdf
