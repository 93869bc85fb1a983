#include "engine/export/pdf/pdf_glyph_writer.h"

#include "base/encoding.h"
#include "engine/export/pdf/pdf_decimal.h"
#include "engine/export/pdf/pdf_symbol_encoding.h"

#include <algorithm>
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

// Characters that shape nothing and mean nothing to a reader (byte order mark,
// zero-width space, direction marks, word joiner...): neither drawn nor extracted.
// The joiners stay: they carry the meaning of the sequences they join.
bool formatCharacter(char32_t cp)
{
    return cp == 0x061C || cp == 0x180E || cp == 0x200B || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) ||
           (cp >= 0x2066 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) ||
           cp == 0xE0001 || (cp >= 0xE0020 && cp <= 0xE007F);
}

bool privateUse(char32_t cp)
{
    return (cp >= 0xE000 && cp <= 0xF8FF) || (cp >= 0xF0000 && cp <= 0xFFFFD) ||
           (cp >= 0x100000 && cp <= 0x10FFFD);
}

struct ClusterText {
    std::string text;  // what a reader extracts
    bool privateUse = false;
};

// The cluster's text without format characters; plain ASCII passes unchanged.
ClusterText readableText(std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return {std::string(text), false};
    ClusterText out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = nextCodePoint(text, pos);
        if (formatCharacter(cp))
            continue;
        out.privateUse = out.privateUse || privateUse(cp);
        appendUtf8(out.text, cp);
    }
    return out;
}

// Text typed for the Symbol font as the characters it shows; empty when a code has none.
std::string symbolText(const std::string& typed)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < typed.size()) {
        char32_t shown = symbolEncodingToUnicode(nextCodePoint(typed, pos));
        if (shown == 0)
            return {};
        appendUtf8(out, shown);
    }
    return out;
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
        while (end < glyphs.size() && !glyphs[end].hasText())
            ++end;
        const std::string_view typed = run.textOf(glyphs[i]);
        ClusterText readable = readableText(typed);
        std::string& text = readable.text;
        if (text.empty() && !typed.empty()) {
            i = end;  // format characters only
            continue;
        }
        // The characters typed say nothing of a private use glyph or of one drawn
        // through a symbol cmap: the cmap may know what the glyph stands for, else the
        // typed text goes with it, marked as the actual text.
        const bool unrecoverable = !text.empty() && (readable.privateUse || font.symbolCmap());
        if (unrecoverable) {
            std::string meaning = font.symbolEncoding() ? symbolText(text)
                                  : end - i == 1        ? font.unicodeMeaning(glyphs[i].id)
                                                        : std::string();
            if (!meaning.empty())
                text = std::move(meaning);
        }
        bool actualText = unrecoverable;
        if (end - i == 1) {
            if (text.empty())
                font.use(glyphs[i].id);
            else
                actualText = !font.use(glyphs[i].id, text) || actualText;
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
        std::string& ops = c_.textOps();
        ops += "1 0 ";
        appendDecimal(ops, skew_, 4);
        ops += " -1 ";
        appendDecimal(ops, g.x);
        ops += ' ';
        appendDecimal(ops, g.y);
        ops += " Tm\n";
        matrixSet_ = true;
        penX_ = g.x;
        lineY_ = g.y;
    } else {
        double diff = g.x - penX_;
        double adjust = std::round(-diff * 1000.0 / sizePx_ * 100.0) / 100.0;
        if (adjust != 0) {
            closeHex();
            appendDecimal(array_, adjust, 2);
            array_ += ' ';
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
        array_ += '<';
        array_ += hex_;
        array_ += "> ";
        hex_.clear();
    }
}

void GlyphWriter::flush()
{
    closeHex();
    if (!array_.empty()) {
        array_.pop_back();
        std::string& ops = c_.textOps();
        ops += '[';
        ops += array_;
        ops += "] TJ\n";
        array_.clear();
    }
}

}  // namespace pt::engine::pdf
