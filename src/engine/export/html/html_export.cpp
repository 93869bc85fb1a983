#include "engine/export/html/html_export.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "base/markup.h"
#include "base/strings.h"
#include "engine/export/html/face_names.h"
#include "engine/export/html/html_paper.h"
#include "engine/export/html/html_paths.h"
#include "engine/export/html/html_style.h"

namespace pt::engine {

namespace {

using html::appendColour;
using html::appendPx;
using html::colour;
using html::number;
using html::px;

// Where a line's baseline sits below the top of its CSS line box of 1.15 em: the
// half-leading plus the ascent of the usual report faces (Arial, Times New Roman and
// their stand-ins all come to about 0.92 em).
constexpr double kLineHeightEm = 1.15;
constexpr double kBaselineEm = 0.92;

const char* kStyleSheet =
    "body{margin:0;padding:8px 0;background:#E6E6E6;}\n"
    "div.page{position:relative;overflow:hidden;margin:0 auto 8px auto;background:#FFFFFF;"
    "box-shadow:0 0 4px #A0A0A0;}\n"
    "div.page div{position:absolute;box-sizing:border-box;}\n"
    "div.t{white-space:pre;}\n"
    "div.t div{white-space:pre;}\n"
    "@media print{body{padding:0;background:none;}"
    "div.page{margin:0;box-shadow:none;print-color-adjust:exact;-webkit-print-color-adjust:exact;"
    "break-after:page;}"
    "div.page:last-child{break-after:auto;}}\n";

std::string textAlign(HAlign align)
{
    switch (align) {
    case HAlign::Left: return "left";
    case HAlign::Right: return "right";
    case HAlign::Center: return "center";
    case HAlign::Justify: return "justify";
    }
    return "left";
}

class PageWriter {
public:
    explicit PageWriter(std::string& out) : out_(out) {}

    // `paperName` names the printed page of a size other than the document's first.
    void write(const PreparedPage& page, const std::string& paperName)
    {
        const Color background = page.background.isNone() ? Color::rgb(255, 255, 255) : page.background;
        out_ += "<div class=\"page\" style=\"";
        if (!paperName.empty())
            out_ += "page:" + paperName + ';';
        out_ += "width:";
        appendPx(out_, page.widthPx());
        out_ += ";height:";
        appendPx(out_, page.heightPx());
        out_ += ";background:";
        appendColour(out_, background);
        out_ += "\">\n";
        // the watermark goes first, behind everything else
        for (const PreparedItem& item : page.items)
            if (item.watermark)
                writeItem(item);
        for (const PreparedItem& item : page.items)
            if (!item.watermark)
                writeItem(item);
        out_ += "</div>\n";
    }

private:
    void writeItem(const PreparedItem& item)
    {
        if (item.is<TextContent>())
            writeText(item, item.as<TextContent>());
        else if (item.is<LineContent>())
            writeLine(item.as<LineContent>());
        // pictures, shapes, barcodes and check boxes have no HTML form
    }

    // "left:..;top:..;width:..;height:..;"
    void writeBoxStyle(const Rect& r)
    {
        out_ += "left:";
        appendPx(out_, r.x);
        out_ += ";top:";
        appendPx(out_, r.y);
        out_ += ";width:";
        appendPx(out_, r.w);
        out_ += ";height:";
        appendPx(out_, r.h);
        out_ += ';';
    }

    // The font's declarations; neighbouring items mostly share a family, whose text
    // is kept from the last item.
    void writeFontDeclarations(const FontSpec& font, const std::string& usedFamily)
    {
        if (!family_ || family_->asked != font.family || family_->used != usedFamily)
            family_ = FamilyCss{font.family, usedFamily, html::fontFamily(font.family, usedFamily)};
        out_ += family_->css;
        html::appendFontLook(out_, font);
    }

    // The face the layout drew the item's first glyphs with: what its lines mostly show.
    static const FaceRef* firstFace(const TextContent& text)
    {
        for (const TextLine& line : text.lines)
            for (const GlyphRun& run : line.runs)
                if (run.face && !run.glyphs.empty())
                    return run.face.get();
        return nullptr;
    }

    // The clip is the box on the page; the text turns inside it about the box's centre,
    // in a block of the box's size whose lines keep their unrotated places.
    void writeText(const PreparedItem& item, const TextContent& text)
    {
        const bool rotated = std::fmod(text.rotation, 360.0) != 0;
        const FaceRef* face = firstFace(text);
        ItemLook& look = look_;
        look.font = &text.font;
        if (face)
            look.usedFamily = faces_.style(*face).family;
        else
            look.usedFamily.clear();
        out_ += "<div class=\"t\" style=\"";
        writeBoxStyle(item.box);
        writeFontDeclarations(text.font, look.usedFamily);
        if (!item.fill.isNone()) {
            out_ += "background-color:";
            appendColour(out_, item.fill);
            out_ += ';';
        }
        if (item.frame.shadowWidth > 0) {
            out_ += "box-shadow:";
            appendPx(out_, item.frame.shadowWidth);
            out_ += ' ';
            appendPx(out_, item.frame.shadowWidth);
            out_ += " 0 ";
            appendColour(out_, item.frame.shadowColor);
            out_ += ';';
        }
        if (text.clip)
            out_ += "overflow:hidden;";
        out_ += "\">";
        if (rotated)
            // CSS turns clockwise; the prepared angle is counter-clockwise
            out_ += "<div style=\"left:0;top:0;width:" + px(item.box.w) + ";height:" + px(item.box.h) +
                    ";transform:rotate(" + number(-text.rotation) + "deg);\">";
        if (text.lines.empty())
            writeUnbrokenText(item, text);
        else
            for (std::size_t i = 0; i < text.lines.size(); ++i)
                writeTextLine(item.box, text, look, text.lines[i], i + 1 == text.lines.size());
        if (rotated)
            out_ += "</div>";
        out_ += "</div>\n";
        writeFrame(item);
    }

    // What the item's block declares, which a run's span only repeats where it differs.
    struct ItemLook {
        const FontSpec* font = nullptr;
        std::string usedFamily;
    };

    // The largest size among a line's runs: it decides the line box.
    static double lineSizePt(const TextContent& text, const TextLine& line)
    {
        double size = 0;
        for (const GlyphRun& run : line.runs)
            if (!run.glyphs.empty())
                size = std::max(size, run.size);
        return size > 0 ? size : text.font.size;
    }

    static bool hasGlyphs(const TextLine& line)
    {
        return std::any_of(line.runs.begin(), line.runs.end(),
                           [](const GlyphRun& run) { return !run.glyphs.empty(); });
    }

    // One laid-out line at its own place inside the item's box.
    void writeTextLine(const Rect& box, const TextContent& text, const ItemLook& look, const TextLine& line,
                       bool last)
    {
        const bool styledRuns = hasGlyphs(line);
        // a line whose glyphs the layout clipped away entirely shows nothing
        if (!styledRuns && (!line.runs.empty() || line.text.empty()))
            return;
        const double sizePt = styledRuns ? lineSizePt(text, line) : text.font.size;
        const double sizePx = sizePt * kPxPerPt;
        const double top = line.baseline - box.y - kBaselineEm * sizePx;
        out_ += "<div style=\"top:";
        appendPx(out_, top);
        out_ += ";line-height:";
        appendPx(out_, kLineHeightEm * sizePx);
        out_ += ';';
        if (styledRuns) {
            if (sizePt != text.font.size) {
                out_ += "font-size:";
                appendPx(out_, sizePx);
                out_ += ';';
            }
        } else {
            // positioned blocks do not inherit their parent's text decoration
            out_ += html::textDecoration(text.font);
        }
        const double left = line.left - box.x;
        switch (text.hAlign) {
        case HAlign::Left:
            out_ += "left:";
            appendPx(out_, left);
            out_ += ';';
            break;
        case HAlign::Right:
            // anchored at its right end so that a browser's slightly wider text grows leftwards
            out_ += "right:";
            appendPx(out_, box.w - (left + line.width));
            out_ += ';';
            break;
        case HAlign::Center:
            out_ += "left:";
            appendPx(out_, left + line.width / 2);
            out_ += ";transform:translateX(-50%);";
            break;
        case HAlign::Justify:
            out_ += "left:";
            appendPx(out_, left);
            out_ += ";width:";
            appendPx(out_, line.width);
            out_ += ';';
            if (!last)
                out_ += "text-align:justify;text-align-last:justify;";
            break;
        }
        out_ += "\">";
        if (styledRuns)
            for (const GlyphRun& run : line.runs)
                writeRun(look, sizePt, line.baseline, run);
        else
            appendEscapedXml(out_, line.text);
        out_ += "</div>";
    }

    // A run of glyphs as its characters, in a span where its look differs from the
    // line's: the inline formatting of the text (bold, italic, colour, size, raised or
    // lowered, underlined or struck out) and faces that stand in for missing characters.
    void writeRun(const ItemLook& look, double lineSizePt, double baseline, const GlyphRun& run)
    {
        if (run.glyphs.empty())
            return;
        std::string& characters = characters_;
        characters.clear();
        for (const Glyph& glyph : run.glyphs)
            characters += run.textOf(glyph);
        const FontSpec& font = *look.font;
        std::string& css = css_;
        css.clear();
        if (run.face) {
            const html::FaceStyle& face = faces_.style(*run.face);
            if (!face.family.empty() && !equalsIgnoreCase(face.family, look.usedFamily))
                css += html::fontFamily(font.family, face.family);
            if (face.bold != font.bold)
                css += face.bold ? "font-weight:bold;" : "font-weight:normal;";
            if (face.italic != font.italic)
                css += face.italic ? "font-style:italic;" : "font-style:normal;";
        }
        if (std::abs(run.size - lineSizePt) > 0.01) {
            css += "font-size:";
            appendPx(css, run.size * kPxPerPt);
            css += ';';
        }
        if (run.color != font.color) {
            css += "color:";
            appendColour(css, run.color);
            css += ';';
        }
        FontSpec decoration;
        decoration.underline = run.underline;
        decoration.strikeout = run.strikeout;
        css += html::textDecoration(decoration);
        // raised (superscript) or lowered (subscript) from the line's baseline
        const double rise = baseline - run.glyphs.front().y;
        if (std::abs(rise) > 0.01) {
            css += "vertical-align:";
            appendPx(css, rise);
            css += ';';
        }
        if (css.empty()) {
            appendEscapedXml(out_, characters);
        } else {
            out_ += "<span style=\"";
            out_ += css;
            out_ += "\">";
            appendEscapedXml(out_, characters);
            out_ += "</span>";
        }
    }

    // Text the layout left without lines: the browser breaks it inside the gaps.
    void writeUnbrokenText(const PreparedItem& item, const TextContent& text)
    {
        if (text.text.empty())
            return;
        std::string style = "left:" + px(text.gapX) + ";top:" + px(text.gapY) +
                            ";width:" + px(std::max(0.0, item.box.w - 2 * text.gapX)) +
                            ";text-align:" + textAlign(text.hAlign) + ";";
        if (text.wordWrap)
            style += "white-space:pre-wrap;";
        style += html::textDecoration(text.font);
        out_ += "<div style=\"" + style + "\">" + escapeXml(text.text) + "</div>";
    }

    // The frame lies over the content, its strokes centred on the box's edges.
    void writeFrame(const PreparedItem& item)
    {
        const Frame& f = item.frame;
        if (!f.any())
            return;
        const auto half = [](bool drawn, const Stroke& s) { return drawn ? s.width / 2 : 0.0; };
        const double l = half(f.left, f.leftLine), t = half(f.top, f.topLine);
        const double r = half(f.right, f.rightLine), b = half(f.bottom, f.bottomLine);
        const Rect outer{item.box.x - l, item.box.y - t, item.box.w + l + r, item.box.h + t + b};
        std::string& borders = css_;
        borders.clear();
        html::appendBorderSide(borders, "left", f.left, f.leftLine);
        html::appendBorderSide(borders, "top", f.top, f.topLine);
        html::appendBorderSide(borders, "right", f.right, f.rightLine);
        html::appendBorderSide(borders, "bottom", f.bottom, f.bottomLine);
        if (borders.empty())
            return;
        out_ += "<div style=\"";
        writeBoxStyle(outer);
        out_ += borders;
        out_ += "\"></div>\n";
    }

    // The line and its arrow heads, drawn as the other formats draw them.
    void writeLine(const LineContent& line)
    {
        for (const PathPaint& paint : lineGeometry(line))
            out_ += html::pathBlocks(paint);
    }

    struct FamilyCss {
        std::string asked, used, css;
    };

    std::string& out_;
    html::FaceNames faces_;
    std::optional<FamilyCss> family_;
    // buffers reused item after item
    ItemLook look_;
    std::string characters_, css_;
};

}  // namespace

// Each page is written into one reused buffer and then moved to the output.
class HtmlWriter::Pages {
public:
    explicit Pages(html::PaperSize first) : papers_(first) {}

    const std::string& write(const PreparedPage& page)
    {
        markup_.clear();
        const html::PaperNames::Use paper = papers_.use(html::PaperSize{page.paperWidth, page.paperHeight});
        if (paper.isNew)
            markup_ += "<style type=\"text/css\">" +
                       html::pageRule(html::PaperSize{page.paperWidth, page.paperHeight}, paper.name) +
                       "</style>\n";
        writer_.write(page, paper.name);
        return markup_;
    }

private:
    html::PaperNames papers_;
    std::string markup_;
    PageWriter writer_{markup_};
};

HtmlWriter::HtmlWriter(const HtmlOptions& options) : title_(options.title) {}

HtmlWriter::~HtmlWriter() = default;

// The head waits for the first page: its paper is the document's printed page.
void HtmlWriter::writeHead(const PreparedPage* first)
{
    out_.append(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
        "\"http://www.w3.org/TR/html4/loose.dtd\">\n"
        "<html>\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        "<title>" +
        escapeXml(title_) +
        "</title>\n"
        "<style type=\"text/css\">\n");
    out_.append(kStyleSheet);
    if (first)
        out_.append(html::pageRule(html::PaperSize{first->paperWidth, first->paperHeight}) + "\n");
    out_.append("</style>\n</head>\n<body>\n");
}

void HtmlWriter::addPage(const PreparedPage& page)
{
    if (!pages_) {
        writeHead(&page);
        pages_ = std::make_unique<Pages>(html::PaperSize{page.paperWidth, page.paperHeight});
    }
    out_.append(pages_->write(page));
}

ByteBlocks HtmlWriter::finish()
{
    if (!pages_)
        writeHead(nullptr);
    out_.append("</body>\n</html>\n");
    return std::move(out_);
}

void exportHtml(const PreparedReport& report, ByteBlocks& out, const HtmlOptions& options)
{
    HtmlWriter writer(options);
    for (const PreparedPage& page : report.pages)
        writer.addPage(page);
    ByteBlocks document = writer.finish();
    if (out.empty()) {
        out = std::move(document);
        return;
    }
    for (const std::string& block : document.blocks())
        out.append(block);
}

std::string exportHtml(const PreparedReport& report, const HtmlOptions& options)
{
    ByteBlocks out;
    exportHtml(report, out, options);
    return out.joined();
}

}  // namespace pt::engine
