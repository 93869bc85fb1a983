#include "engine/export/pdf/pdf_glyph_writer.h"

#include <cmath>

namespace pt::engine::pdf {

namespace {

constexpr double kSyntheticItalicSkew = 0.2126;  // tan(12 degrees)
constexpr double kSyntheticBoldStroke = 0.025;   // of the font size
// PDF/A caps strings at 32767 bytes; glyph strings are cut well below that.
constexpr std::size_t kMaxHexDigits = 16000;

// The glyph's two-byte code as four hex digits.
void appendGlyphCode(std::string& hex, std::uint32_t gid)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int shift : {12, 8, 4, 0})
        hex += digits[(gid >> shift) & 15];
}

}  // namespace

void GlyphWriter::run(const GlyphRun& run)
{
    if (!run.face || run.glyphs.empty() || run.color.isNone())
        return;
    EmbeddedFont& font = res_.fonts.get(*run.face, res_.objects);
    page_.fonts[font.resourceName()] = font.objectNumber();
    font_ = &font;
    sizePx_ = run.size * kPxPerPt;
    if (sizePx_ <= 0)
        return;
    skew_ = run.face->syntheticItalic ? kSyntheticItalicSkew : 0;
    matrixSet_ = false;

    c_.font(font.resourceName(), sizePx_);
    c_.fillColor(run.color);
    if (run.face->syntheticBold) {
        c_.strokeColor(run.color);
        c_.lineWidth(sizePx_ * kSyntheticBoldStroke);
        c_.textRender(2);
    } else {
        c_.textRender(0);
    }

    const auto& glyphs = run.glyphs;
    std::size_t i = 0;
    while (i < glyphs.size()) {
        // A cluster: a glyph carrying text and the text-less glyphs after it.
        std::size_t end = i + 1;
        while (end < glyphs.size() && glyphs[end].text.empty())
            ++end;
        const std::string& text = glyphs[i].text;
        bool actualText = false;
        if (end - i == 1) {
            if (text.empty())
                font.use(glyphs[i].id);
            else
                actualText = !font.use(glyphs[i].id, text);
        } else {
            for (std::size_t k = i; k < end; ++k)
                font.use(glyphs[k].id);
            actualText = !text.empty();
        }
        if (actualText) {
            flush();
            c_.beginSpan("<< /ActualText " + hexString("\xFE\xFF" + utf16BeBytes(utf8ToUtf16(text))) + " >>");
        }
        for (std::size_t k = i; k < end; ++k)
            place(glyphs[k]);
        if (actualText) {
            flush();
            c_.endMarked();
        }
        i = end;
    }
    flush();
}

void GlyphWriter::place(const Glyph& g)
{
    if (!matrixSet_ || std::abs(g.y - lineY_) > kLayoutEpsilon) {
        flush();
        c_.text("1 0 " + num(skew_, 4) + " -1 " + num(g.x) + " " + num(g.y) + " Tm\n");
        matrixSet_ = true;
        penX_ = g.x;
        lineY_ = g.y;
    } else {
        double diff = g.x - penX_;
        double adjust = std::round(-diff * 1000.0 / sizePx_ * 100.0) / 100.0;
        if (adjust != 0) {
            closeHex();
            array_ += num(adjust, 2) + " ";
            penX_ -= adjust * sizePx_ / 1000.0;
        }
    }
    // PDF/A forbids showing .notdef; the place stays empty.
    if (g.id == 0)
        return;
    appendGlyphCode(hex_, g.id);
    penX_ += font_->width(g.id) * sizePx_ / 1000.0;
    if (hex_.size() >= kMaxHexDigits)
        closeHex();
}

void GlyphWriter::closeHex()
{
    if (!hex_.empty()) {
        array_ += "<" + hex_ + "> ";
        hex_.clear();
    }
}

void GlyphWriter::flush()
{
    closeHex();
    if (!array_.empty()) {
        array_.pop_back();
        c_.text("[" + array_ + "] TJ\n");
        array_.clear();
    }
}

}  // namespace pt::engine::pdf
