/*
 * Builds one PDF content stream as text in ops_. It tracks the graphics state so that a colour,
 * width, dash, cap, join, font or render-mode operator equal to the current one is not written
 * again. save and restore push and pop that state to mirror q and Q. Text objects open lazily when
 * text is written and close before path, raw and q/Q operators. Marked-content depth is counted so
 * a sequence begun inside a text object must end there. Two equal artifact sequences written back
 * to back are merged into one.
 */
#include "engine/export/pdf/pdf_content.h"

#include "engine/export/pdf/pdf_decimal.h"
#include "engine/export/pdf/pdf_objects.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace pt::engine::pdf {

namespace {

// Channel values 0–255 are scaled to the 0–1 range that the rg and RG operators take, followed by
// the given operator.
std::string colorOperator(const Color& c, std::string_view op)
{
    std::string out;
    appendDecimal(out, c.r / 255.0, 4);
    out += ' ';
    appendDecimal(out, c.g / 255.0, 4);
    out += ' ';
    appendDecimal(out, c.b / 255.0, 4);
    out += op;
    return out;
}

}  // namespace

// Closes any open text object first, so the caller gets a stream with BT and ET balanced.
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

// Q is written before the check, so an unbalanced restore throws std::logic_error with the
// operator already appended.
void Content::restore()
{
    endText();
    ops_ += "Q\n";
    if (saved_.empty())
        throw std::logic_error("content stream restores a state it never saved");
    // Restoring the remembered state keeps setState's comparison true to what the viewer's state
    // is after Q.
    state_ = std::move(saved_.back());
    saved_.pop_back();
}

// The comparison is on the whole operator text, so a value is only skipped when it formats
// identically.
void Content::setState(std::string State::*part, std::string op)
{
    if (state_.*part == op)
        return;
    ops_ += op;
    state_.*part = std::move(op);
}

void Content::fillColor(const Color& c) { setState(&State::fill, colorOperator(c, " rg\n")); }

void Content::strokeColor(const Color& c) { setState(&State::stroke, colorOperator(c, " RG\n")); }

void Content::lineWidth(double w)
{
    std::string op;
    appendDecimal(op, w);
    op += " w\n";
    setState(&State::width, std::move(op));
}

void Content::dashPattern(std::string_view pattern) { setState(&State::dash, std::string(pattern) + " d\n"); }

void Content::lineCap(int cap) { setState(&State::cap, std::to_string(cap) + " J\n"); }

void Content::lineJoin(int join) { setState(&State::join, std::to_string(join) + " j\n"); }

void Content::pen(const Pen& p)
{
    strokeColor(p.color);
    lineWidth(p.width);
    if (p.dashes.empty()) {
        noDash();
    } else {
        // Each dash value is followed by a space, and the final space is then replaced by the
        // closing bracket before the phase 0 is added.
        std::string pattern = "[";
        for (double v : p.dashes)
            pattern += num(v) + " ";
        pattern.back() = ']';
        dashPattern(pattern + " 0");
    }
    // PDF cap codes are 0 butt, 1 round, 2 square; join codes are 0 miter, 1 round.
    lineCap(p.cap == LineCap::Butt ? 0 : p.cap == LineCap::Round ? 1 : 2);
    lineJoin(p.join == LineJoin::Miter ? 0 : 1);
}

void Content::rotateAbout(double degrees, double cx, double cy)
{
    if (degrees == 0)
        return;
    // A rotation about (cx, cy): e and f cancel the centre's movement. At 90 degrees, a 0, b -1, c
    // 1, d 0, e cx - cy, f cy + cx, and (cx, cy) maps to itself.
    double rad = degrees * std::numbers::pi / 180.0;
    double a = std::cos(rad), b = -std::sin(rad), c = std::sin(rad), d = std::cos(rad);
    double e = cx - (a * cx + c * cy);
    double f = cy - (b * cx + d * cy);
    raw(num(a, 6) + " " + num(b, 6) + " " + num(c, 6) + " " + num(d, 6) + " " + num(e) + " " + num(f) +
        " cm\n");
}

void Content::clipRect(const Rect& r)
{
    rect(r);
    // W sets the clip and n ends the path without painting it.
    path("W n\n");
}

void Content::rect(const Rect& r) { operands({r.x, r.y, r.w, r.h}, "re\n"); }

void Content::moveTo(double x, double y) { operands({x, y}, "m\n"); }

void Content::lineTo(double x, double y) { operands({x, y}, "l\n"); }

void Content::curveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    operands({x1, y1, x2, y2, x3, y3}, "c\n");
}

// Each operand is followed by a space, then the operator. Text is closed first, because path
// operators are not allowed inside BT/ET.
void Content::operands(std::initializer_list<double> values, std::string_view op)
{
    endText();
    for (double v : values) {
        appendDecimal(ops_, v);
        ops_ += ' ';
    }
    ops_ += op;
}

namespace {

// Whether the five segments from `at` are an upright rectangle drawn as `re` draws it:
// from the top-left corner, right, down, left, closed.
bool isRectangle(const std::vector<PathSegment>& s, std::size_t at)
{
    using Kind = PathSegment::Kind;
    // The two sides of each coordinate pair are compared exactly, with no tolerance. Corners
    // (0,0), (10,0), (10,5), (0,5) become re 0 0 10 5.
    if (at + 5 > s.size() || s[at].kind != Kind::Move || s[at + 1].kind != Kind::Line ||
        s[at + 2].kind != Kind::Line || s[at + 3].kind != Kind::Line || s[at + 4].kind != Kind::Close)
        return false;
    const Point a = s[at].to, b = s[at + 1].to, c = s[at + 2].to, d = s[at + 3].to;
    return b.y == a.y && c.x == b.x && d.y == c.y && d.x == a.x;
}

}  // namespace

void Content::addPath(const Path& p)
{
    const auto& segments = p.segments();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (isRectangle(segments, i)) {
            const Point a = segments[i].to, c = segments[i + 2].to;
            rect({a.x, a.y, c.x - a.x, c.y - a.y});
            // Together with the loop's own increment, this steps over all five segments of the
            // rectangle.
            i += 4;
            continue;
        }
        const PathSegment& s = segments[i];
        switch (s.kind) {
        case PathSegment::Kind::Move: moveTo(s.to.x, s.to.y); break;
        case PathSegment::Kind::Line: lineTo(s.to.x, s.to.y); break;
        case PathSegment::Kind::Curve: curveTo(s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.to.x, s.to.y); break;
        case PathSegment::Kind::Close: close(); break;
        }
    }
}

void Content::paint(const PathPaint& p)
{
    // Fill colour and pen are set before the path, so both fill and stroke use them; with both, a
    // single fillStroke paints the one path.
    if (p.path.empty())
        return;
    const bool fills = !p.fill.isNone();
    const bool strokes = p.pen && !p.pen->color.isNone() && p.pen->width > 0;
    if (!fills && !strokes)
        return;
    if (fills)
        fillColor(p.fill);
    if (strokes)
        pen(*p.pen);
    addPath(p.path);
    if (fills && strokes)
        fillStroke();
    else if (fills)
        fill();
    else
        stroke();
}

void Content::fillRect(const Rect& r, const Color& c)
{
    if (c.isNone() || r.w <= 0 || r.h <= 0)
        return;
    fillColor(c);
    rect(r);
    fill();
}

void Content::beginText()
{
    if (inText_)
        return;
    ops_ += "BT\n";
    inText_ = true;
    // The depth at BT is recorded, so endText can tell whether marked content opened inside this
    // text object is still open.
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

std::string& Content::textOps()
{
    beginText();
    return ops_;
}

void Content::font(const std::string& resource, double sizePx)
{
    std::string op = "/" + resource + " ";
    appendDecimal(op, sizePx);
    op += " Tf\n";
    setState(&State::font, std::move(op));
}

void Content::textRender(int mode) { setState(&State::render, std::to_string(mode) + " Tr\n"); }

void Content::openMarked(bool insideText)
{
    if (insideText)
        beginText();
    else
        endText();
    ++markedDepth_;
}

void Content::marked(std::string_view op, bool insideText)
{
    openMarked(insideText);
    // An artifact right after the end of an equal one continues it: artifacts carry no
    // structure, so one sequence serves both.
    const bool artifact = op.starts_with("/Artifact");
    // Merging needs nothing written since the earlier EMC: ops_ still ends exactly where that
    // sequence ended. The 4 bytes of its EMC are removed, and the sequence is open again.
    if (artifact && op == lastEnded_ && ops_.size() == lastEndedAt_) {
        ops_.resize(ops_.size() - 4);  // "EMC\n"
        openMarks_.push_back(std::move(lastEnded_));
        lastEnded_.clear();
        return;
    }
    ops_ += op;
    // Only artifacts are ever continued, so only theirs are kept.
    openMarks_.emplace_back(artifact ? op : std::string_view());
}

void Content::beginTagged(const char* tag, int mcid, bool insideText)
{
    openMarked(insideText);
    ops_ += '/';
    ops_ += tag;
    ops_ += " << /MCID ";
    appendInteger(ops_, static_cast<std::uint64_t>(mcid));
    ops_ += " >> BDC\n";
    // Tagged sequences carry an MCID, so they record an empty string and are never merged.
    openMarks_.emplace_back();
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
    // Remembering where this EMC ends lets an equal artifact that follows at once reopen it.
    lastEndedAt_ = ops_.size();
}

}  // namespace pt::engine::pdf
