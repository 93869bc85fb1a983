#pragma once
// A content stream under construction: drawing operators in page pixels (the page's
// content starts with a matrix that maps 1/96-inch units from the top-left corner onto
// PDF points from the bottom-left).
//
// The stream stays compact: the graphics state is tracked, so a colour, line width,
// dash, cap, join, font or text render mode is written only when it changes; and text
// objects are opened on demand and kept open across consecutive text (BT/ET wrap as
// much text as the marked-content nesting allows), closed by the first operator that
// may not stand inside one; an artifact that follows an equal one continues it.

#include "engine/prepared/item_geometry.h"
#include "engine/prepared/prepared_report.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace pt::engine::pdf {

class Content {
public:
    // The finished stream; closes an open text object.
    std::string& bytes();
    void raw(std::string_view ops);  // operators outside a text object

    void save();
    void restore();
    void fillColor(const Color& c);
    void strokeColor(const Color& c);
    void lineWidth(double w);
    void noDash() { dashPattern("[] 0"); }
    void lineCap(int cap);
    void lineJoin(int join);
    // The colour, width, dashes, cap and join of a pen.
    void pen(const Pen& p);

    // Rotates following drawing by `degrees` counter-clockwise (as seen on the page)
    // about (cx, cy).
    void rotateAbout(double degrees, double cx, double cy);
    void clipRect(const Rect& r);

    void rect(const Rect& r);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void close() { path("h\n"); }
    void addPath(const Path& p);

    void fill() { path("f\n"); }
    void stroke() { path("S\n"); }
    void fillStroke() { path("B\n"); }
    void endPath() { path("n\n"); }

    void fillRect(const Rect& r, const Color& c);
    // A path filled and stroked as the item geometry says.
    void paint(const PathPaint& p);

    // Text: operators that belong inside a text object open one first.
    void beginText();
    void text(std::string_view ops);
    // The stream inside an open text object (opened first), for operators written in place.
    std::string& textOps();
    void font(const std::string& resource, double sizePx);
    void textRender(int mode);

    // Marked content; with `insideText` the sequence holds only text and goes inside a
    // text object (an open one or a new one), so consecutive text shares it.
    void beginArtifact(bool insideText = false) { marked("/Artifact BMC\n", insideText); }
    void beginWatermarkArtifact(bool insideText = false)
    {
        marked("/Artifact << /Type /Pagination /Subtype /Watermark >> BDC\n", insideText);
    }
    // Running page furniture: `subtype` is "Header" or "Footer".
    void beginPaginationArtifact(std::string_view subtype, bool insideText = false)
    {
        marked("/Artifact << /Type /Pagination /Subtype /" + std::string(subtype) + " >> BDC\n", insideText);
    }
    void beginTagged(const char* tag, int mcid, bool insideText = false);
    void beginSpan(std::string_view properties);  // "/Span << ... >> BDC" inside text
    void endMarked();

private:
    // Operator strings last written for each part of the graphics state; empty when
    // not known (the page's initial state counts as unknown).
    struct State {
        std::string fill, stroke, width, dash, cap, join, font, render;
    };

    std::string ops_;
    State state_;
    std::vector<State> saved_;
    bool inText_ = false;
    int markedDepth_ = 0;
    int textDepth_ = 0;                   // marked-content depth where the open text object began
    std::vector<std::string> openMarks_;  // the operators of the open artifacts; empty for others
    std::string lastEnded_;               // the last sequence ended, and where
    std::size_t lastEndedAt_ = 0;

    void setState(std::string State::*part, std::string op);
    void dashPattern(std::string_view pattern);
    void path(std::string_view ops);
    // Path operands written straight into the stream, then the operator.
    void operands(std::initializer_list<double> values, std::string_view op);
    void marked(std::string_view op, bool insideText);
    // Enters a marked-content sequence, inside or outside a text object.
    void openMarked(bool insideText);
    void endText();
};

}  // namespace pt::engine::pdf
