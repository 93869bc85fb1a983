#pragma once
// A content stream under construction: drawing operators in page pixels (the page's
// content starts with a matrix that maps 1/96-inch units from the top-left corner onto
// PDF points from the bottom-left).

#include "engine/prepared/prepared_report.h"

#include <string>
#include <vector>

namespace pt::engine::pdf {

class Content {
public:
    std::string& bytes() { return ops_; }
    void raw(const std::string& ops) { ops_ += ops; }

    void save() { ops_ += "q\n"; }
    void restore() { ops_ += "Q\n"; }
    void fillColor(const Color& c);
    void strokeColor(const Color& c);
    void lineWidth(double w);
    void dash(LineStyle style, double width);  // also picks the line cap
    void noDash() { ops_ += "[] 0 d\n"; }

    // Rotates following drawing by `degrees` counter-clockwise (as seen on the page)
    // about (cx, cy).
    void rotateAbout(double degrees, double cx, double cy);
    void clipRect(const Rect& r);

    void rect(const Rect& r);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void close() { ops_ += "h\n"; }
    void ellipse(const Rect& r);
    void roundRect(const Rect& r, double radius);
    void polygon(const std::vector<Point>& points);

    void fill() { ops_ += "f\n"; }
    void stroke() { ops_ += "S\n"; }
    void fillStroke() { ops_ += "B\n"; }

    void fillRect(const Rect& r, const Color& c);
    // A straight line with the stroke's width, colour and style; Double draws two
    // parallel lines of that width, one width apart on either side of the given line.
    void strokeLine(Point a, Point b, const Stroke& s);

    void beginArtifact() { ops_ += "/Artifact BMC\n"; }
    void beginWatermarkArtifact() { ops_ += "/Artifact << /Type /Pagination /Subtype /Watermark >> BDC\n"; }
    void beginTagged(const char* tag, int mcid);
    void endMarked() { ops_ += "EMC\n"; }

private:
    std::string ops_;
};

}  // namespace pt::engine::pdf
