#pragma once
// How a text object wants its text laid out: the template's memo properties that
// affect glyph placement.

#include "engine/prepared/prepared_report.h"

namespace pt::engine {

struct TextStyle {
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool wordBreak = false;     // break a word that does not fit to fill the line
    bool allowHtml = false;     // <b> <i> <u> <sub> <sup> <font color=...>
    bool clip = true;           // keep the text to the box (the exporter clips to it too)
    double gapX = 2, gapY = 2;  // px between the box and the text
    double lineSpacing = 2;     // px between lines
    double charSpacing = 0;     // px added after every character
    double paragraphGap = 0;    // px indent of the first line of each paragraph
    double rotation = 0;        // degrees counter-clockwise
};

}  // namespace pt::engine
