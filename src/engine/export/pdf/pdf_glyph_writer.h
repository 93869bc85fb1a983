#pragma once
// Shows the glyph runs of a text object: one font resource per face, every glyph at the
// position the layout gave it (TJ adjustments absorb the difference from the font's own
// advances), and an ActualText span wherever a glyph's text cannot come from the font's
// ToUnicode map.

#include "engine/export/pdf/pdf_content.h"
#include "engine/export/pdf/pdf_page_painter.h"

#include <string>

namespace pt::engine::pdf {

class GlyphWriter {
public:
    GlyphWriter(Content& content, DocumentResources& res, PaintedPage& page)
        : c_(content), res_(res), page_(page)
    {
    }

    // Opens a text object when none is open. One writer serves a page's runs in turn.
    void run(const GlyphRun& run);

private:
    Content& c_;
    DocumentResources& res_;
    PaintedPage& page_;
    EmbeddedFont* font_ = nullptr;
    double sizePx_ = 0;
    double skew_ = 0;
    bool matrixSet_ = false;
    double penX_ = 0, lineY_ = 0;
    std::string array_;  // pending TJ operands
    std::string hex_;    // pending glyph codes not yet closed into a string

    void place(const Glyph& g);
    void closeHex();
    void flush();
};

}  // namespace pt::engine::pdf
