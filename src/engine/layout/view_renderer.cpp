/*
 * Evaluates each view of a band into a RenderedView, applying the property values scripts set
 * (through PropertyOverrides) in place of the design's. Memos take their text from a data field or
 * from expanded expressions, then get highlights, a spreadsheet value and the measurements
 * stretching needs. The caller calls `render` first, sets `item.box` once the band is placed, then
 * calls `finish`, which lays out text, pictures and barcodes at that box. Compiled memos, memo
 * setups and the template's own pictures are cached per design object for the whole run.
 * `lastShown_` carries repeated-value suppression from one printing to the next until
 * `resetSuppression` starts a new pass.
 */
#include "engine/layout/view_renderer.h"

#include "base/strings.h"
#include "engine/layout/sheet_value.h"
#include "engine/script/variant_ops.h"

#include <cctype>
#include <cmath>

namespace pt::engine::layout {

namespace {

// The longest text one memo shows, before and after its expressions are filled in. A
// real memo holds a few kilobytes; laying out this much already takes about a second
// and some 130 MB, and memory grows with the text.
constexpr std::size_t kMaxMemoTextBytes = 1024 * 1024;

// Throws PreparationLimitExceeded for anything over 1 MiB; exactly 1048576 bytes still passes.
// renderMemo calls this on the source text and again on the expanded text, because expressions can
// make a short template long.
void checkMemoTextSize(std::size_t bytes)
{
    if (bytes > kMaxMemoTextBytes)
        throw script::PreparationLimitExceeded("The text has " + std::to_string(bytes) +
                                               " bytes, more than the " + std::to_string(kMaxMemoTextBytes) +
                                               " bytes a memo may show");
}

// Any mode other than ActualHeight and MaxHeight, the default included, means the memo does not
// stretch.
StretchKind stretchOf(model::StretchMode m)
{
    switch (m) {
    case model::StretchMode::ActualHeight: return StretchKind::ActualHeight;
    case model::StretchMode::MaxHeight: return StretchKind::MaxHeight;
    default: return StretchKind::None;
    }
}

// Any mode other than Never and WhenOverlapped falls back to Always.
ShiftKind shiftOf(model::ShiftMode m)
{
    switch (m) {
    case model::ShiftMode::Never: return ShiftKind::Never;
    case model::ShiftMode::WhenOverlapped: return ShiftKind::WhenOverlapped;
    default: return ShiftKind::Always;
    }
}

// What a picture shows, for readers that cannot see it: the designer's hint or
// description when there is one. The object's name says nothing to a reader.
std::string pictureDescription(const model::View& view)
{
    // Hint is tried before Description, and text made only of whitespace counts as absent; the
    // text returned is trimmed.
    for (const char* key : {"Hint", "Description"})
        if (const std::string* text = view.attribute(key); text && !trimView(*text).empty())
            return std::string(trimView(*text));
    return "Picture";
}

// A linear barcode's box takes its symbol's natural length, as the designer's AutoSize
// (on by default) does, so that box, bars and text agree and no exporter has to cut
// the stop pattern or the text. HAlign names the edge that stays put; a quarter-turned
// symbol runs down the box and keeps its top.
void fitBoxToSymbol(Rect& box, const BarcodeSpec& barcode, HAlign align)
{
    // A barcode the symbology rejects, or one with a natural length of zero or less, keeps its
    // design box unchanged.
    double length = 0;
    try {
        length = naturalBarcodeSize(barcode).width;
    } catch (const BarcodeError&) {
        return;  // drawn as an empty box of the design size
    }
    if (length <= 0)
        return;
    // Folds any rotation into [0, 180), so 90, 270 and -90 all count as quarter-turned, and 0 and
    // 180 as level.
    double turn = std::fmod(barcode.rotation, 180.0);
    if (turn < 0)
        turn += 180.0;
    // Only the height changes for a quarter-turned symbol: x, y and the width stay as designed.
    if (std::abs(turn - 90) < 0.01) {
        box.h = length;
        return;
    }
    // Example: box x=10, w=100 and a symbol 80 long give x=30 for Right and x=20 for Center. Left,
    // and any other alignment, keeps x=10; in each case the width becomes 80.
    if (align == HAlign::Right)
        box.x += box.w - length;
    else if (align == HAlign::Center)
        box.x += (box.w - length) / 2;
    box.w = length;
}

BandAlign alignOf(model::Align a)
{
    switch (a) {
    case model::Align::Left: return BandAlign::Left;
    case model::Align::Right: return BandAlign::Right;
    case model::Align::Center: return BandAlign::Center;
    case model::Align::Width: return BandAlign::Width;
    case model::Align::Bottom: return BandAlign::Bottom;
    case model::Align::Client: return BandAlign::Client;
    default: return BandAlign::None;
    }
}

// A string is parsed as a colour first. Any other value, or a string that does not parse, is
// converted to an integer and read as a TColor.
Color colorOfValue(const Variant& v, const script::ValueRules& rules)
{
    if (v.is<std::string>()) {
        Color c;
        if (model::parseColor(v.get<std::string>(), c))
            return c;
    }
    return model::colorFromTColor(script::toInteger(v, rules));
}

}  // namespace

ViewRenderer::ViewRenderer(script::Interpreter& interpreter, ReportContext& context,
                           const TextLayouter& layouter, const PropertyOverrides& overrides,
                           ErrorSink& errors)
    : interpreter_(interpreter),
      context_(context),
      layouter_(layouter),
      overrides_(overrides),
      pictures_(errors)
{
}

// Cached per view and then per text, so a script that switches a memo between texts compiles each
// text once. std::map keeps references to its elements valid across later inserts, so the returned
// reference stays usable.
const script::CompiledMemo& ViewRenderer::compiledMemo(const model::View& view, const std::string& text)
{
    auto& byText = compiled_[&view];
    auto it = byText.find(text);
    if (it != byText.end())
        return it->second;
    const model::Memo* memo = view.memo();
    script::CompiledMemo compiled;
    // A memo with expressions turned off becomes one literal part, and brackets in its text print
    // as they are.
    if (memo && !memo->allowExpressions) {
        script::MemoPart part;
        part.text = text;
        compiled.parts.push_back(std::move(part));
    } else {
        // compileMemo takes both delimiters in one string, joined by a comma. Views that are not
        // memos use square brackets.
        const std::string delimiters =
            memo ? memo->expressionOpen + "," + memo->expressionClose : std::string("[,]");
        compiled = script::compileMemo(text, delimiters);
    }
    return byText.emplace(text, std::move(compiled)).first->second;
}

const ViewRenderer::MemoSetup& ViewRenderer::memoSetup(const model::Memo& memo)
{
    // Built on the first call for each memo and reused on every later row. References to
    // unordered_map elements stay valid when the map rehashes.
    auto [it, inserted] = memoSetups_.try_emplace(&memo);
    MemoSetup& setup = it->second;
    if (inserted) {
        setup.formatting.format = memo.displayFormat;
        setup.formatting.formats = memo.formats;
        setup.formatting.hideZeros = memo.hideZeros;
        for (const auto& h : memo.highlights)
            setup.highlightConditions.push_back(h.condition);
    }
    return setup;
}

const Variant* ViewRenderer::overrideOf(const model::View& view, std::string_view property) const
{
    return overrides_.find(view, property);
}

bool ViewRenderer::isVisible(const model::View& view) const
{
    // A script's Visible value wins over the design's, converted with the interpreter's rules.
    if (const Variant* v = overrideOf(view, "Visible"))
        return script::toBoolean(*v, interpreter_.rules());
    return view.visible;
}

FontSpec ViewRenderer::effectiveFont(const model::View& view) const
{
    FontSpec font = view.font;
    const auto rules = interpreter_.rules();
    if (const Variant* v = overrideOf(view, "Font.Color"))
        font.color = colorOfValue(*v, rules);
    if (const Variant* v = overrideOf(view, "Font.Size"))
        font.size = script::toDouble(*v, rules);
    if (const Variant* v = overrideOf(view, "Font.Name"))
        font.family = script::toString(*v, rules);
    // Font.Style replaces all four flags at once: bit 1 is bold, 2 italic, 4 underline and 8
    // strikeout, so a value of 5 gives bold underlined text with no italic.
    if (const Variant* v = overrideOf(view, "Font.Style")) {
        const auto bits = script::toInteger(*v, rules);
        font.bold = bits & 1;
        font.italic = bits & 2;
        font.underline = bits & 4;
        font.strikeout = bits & 8;
    }
    return font;
}

std::optional<Variant> ViewRenderer::fieldValue(const model::View& view) const
{
    // No DataField means no value at all, so callers fall back to the view's text or expression.
    if (view.dataField.empty())
        return std::nullopt;
    // DataSetName, when given, is preferred over DataSet.
    const std::string& source = view.dataSetName.empty() ? view.dataSet : view.dataSetName;
    return context_.dataField(source, view.dataField);
}

std::optional<RenderedView> ViewRenderer::render(const model::View& view)
{
    // A view that is hidden or not printable yields nothing, and its content is never evaluated.
    if (!isVisible(view) || !view.printable)
        return std::nullopt;
    const auto rules = interpreter_.rules();
    RenderedView out;
    out.view = &view;
    Rect box{view.left, view.top, view.width, view.height};
    if (const Variant* v = overrideOf(view, "Left"))
        box.x = script::toDouble(*v, rules);
    if (const Variant* v = overrideOf(view, "Top"))
        box.y = script::toDouble(*v, rules);
    if (const Variant* v = overrideOf(view, "Width"))
        box.w = script::toDouble(*v, rules);
    if (const Variant* v = overrideOf(view, "Height"))
        box.h = script::toDouble(*v, rules);
    out.geometry.box = box;
    out.geometry.shift = shiftOf(view.shiftMode);
    out.geometry.align = alignOf(view.align);
    out.item.name = view.name;
    out.item.fill = view.fill.backColor;
    // When a script set both Color and Fill.BackColor, Color wins.
    if (const Variant* v = overrideOf(view, "Color"))
        out.item.fill = colorOfValue(*v, rules);
    else if (const Variant* f = overrideOf(view, "Fill.BackColor"))
        out.item.fill = colorOfValue(*f, rules);
    out.item.frame = view.frame;

    switch (view.kind) {
    case model::ViewKind::Memo:
    case model::ViewKind::SysMemo:
    case model::ViewKind::DmpMemo: renderMemo(view, view.as<model::Memo>(), out); break;
    case model::ViewKind::Picture: renderPicture(view, view.as<model::Picture>(), out); break;
    case model::ViewKind::Line:
    case model::ViewKind::DmpLine: {
        // A line draws with the frame's left line. Frame and fill are cleared so that the item
        // does not also paint a box around the line.
        LineContent line;
        const auto& design = view.as<model::Line>();
        line.stroke = view.frame.leftLine;
        line.arrowStart = design.arrowStart;
        line.arrowEnd = design.arrowEnd;
        line.arrowSolid = design.arrowSolid;
        line.arrowWidth = design.arrowWidth;
        line.arrowLength = design.arrowLength;
        out.item.content = line;
        out.item.frame = Frame{};
        out.item.fill = Color::none();
        break;
    }
    case model::ViewKind::Shape: {
        const auto& design = view.as<model::Shape>();
        ShapeContent shape;
        shape.kind = design.shape;
        shape.stroke = view.frame.leftLine;
        // The fill, a script override included, moves into the shape itself and is cleared on the
        // item so that it is not painted twice.
        shape.fill = out.item.fill;
        shape.curve = design.curve;
        out.item.content = shape;
        out.item.frame = Frame{};
        out.item.fill = Color::none();
        break;
    }
    case model::ViewKind::CheckBox: renderCheckBox(view, view.as<model::CheckBox>(), out); break;
    case model::ViewKind::Barcode:
    case model::ViewKind::Barcode2D: renderBarcode(view, out); break;
    // Only the subreport is recorded; the item keeps no content.
    case model::ViewKind::Subreport: out.subreport = &view.as<model::Subreport>(); break;
    }
    return out;
}

void ViewRenderer::renderMemo(const model::View& view, const model::Memo& memo, RenderedView& out)
{
    const auto rules = interpreter_.rules();
    const MemoSetup& setup = memoSetup(memo);
    std::string overriddenText;
    const std::string* source = &memo.text;
    // A script's Text replaces the design text, and it is what gets compiled and expanded.
    if (const Variant* v = overrideOf(view, "Text")) {
        overriddenText = script::toString(*v, rules);
        source = &overriddenText;
    }
    checkMemoTextSize(source->size());

    std::string text;
    Variant value;
    std::optional<DisplayFormat> soleFormat;
    // A memo bound to a data field shows the formatted field value and never expands its own text.
    // Its display format then counts as the sole format.
    if (auto field = fieldValue(view)) {
        value = std::move(*field);
        text = script::formatDisplayValue(value, memo.displayFormat, context_.formatSettings(),
                                          context_.now(), memo.hideZeros);
        soleFormat = memo.displayFormat;
    } else {
        auto result = script::expandMemo(compiledMemo(view, *source), setup.formatting, interpreter_);
        text = std::move(result.text);
        value = std::move(result.value);
        soleFormat = std::move(result.soleFormat);
    }

    out.suppressRepeated = memo.suppressRepeated;
    out.isText = true;
    out.style.font = effectiveFont(view);
    out.style.hAlign = memo.hAlign;
    out.style.vAlign = memo.vAlign;
    out.style.wordWrap = memo.wordWrap;
    out.style.wordBreak = memo.wordBreak;
    out.style.allowHtml = memo.allowHTMLTags;
    out.style.clip = memo.clipped;
    out.style.gapX = memo.gapX;
    out.style.gapY = memo.gapY;
    out.style.lineSpacing = memo.lineSpacing;
    out.style.charSpacing = memo.charSpacing;
    out.style.paragraphGap = memo.paragraphGap;
    out.style.rotation = memo.rotation;

    // Only the first matching highlight applies. One that hides the value empties the text, which
    // also keeps the value out of a spreadsheet cell.
    if (!memo.highlights.empty()) {
        if (auto match = script::matchHighlight(setup.highlightConditions, value, interpreter_)) {
            const model::Highlight& h = memo.highlights[*match];
            if (h.applyFont)
                out.style.font = h.font;
            if (h.applyFill)
                out.item.fill = h.fill.backColor;
            if (h.applyFrame)
                out.item.frame = h.frame;
            if (!h.visible)
                text.clear();
        }
    }

    // A memo showing one number or date alone gives a spreadsheet the value itself; a
    // text field under a number or date format shows the value read from it.
    if (soleFormat && !text.empty() && value.is<std::string>()) {
        // Example: the text field value "12.5" under a numeric format becomes the double 12.5. A
        // string that does not convert stays a string, and sheetValueOf then gives nothing.
        try {
            if (soleFormat->kind == DisplayKind::Numeric)
                value = script::toDouble(value, rules);
            else if (soleFormat->kind == DisplayKind::DateTime)
                value = script::toDateTime(value, rules);
        } catch (const pt::Exception&) {
            // shown as the text it is
        }
    }
    // Empty text, hidden or blank, never gives the cell a number.
    if (soleFormat && !text.empty())
        if (auto sheet = sheetValueOf(value, *soleFormat, context_.formatSettings())) {
            out.number = sheet->number;
            out.numberFormat = std::move(sheet->format);
        }

    checkMemoTextSize(text.size());
    out.text = std::move(text);
    out.geometry.stretch = stretchOf(memo.stretchMode);
    // Rotated memos keep their design width. The width is measured before the height, so
    // stretching wraps the text at the new width.
    if (memo.autoWidth && memo.rotation == 0)
        out.geometry.box.w = layouter_.requiredWidth(out.text, out.style);
    if (out.geometry.stretch != StretchKind::None)
        out.geometry.wantedHeight = layouter_.requiredHeight(out.text, out.style, out.geometry.box.w);
    // Only a marker here; finish replaces it with the laid-out text.
    out.item.content = TextContent{};
}

void ViewRenderer::renderPicture(const model::View& view, const model::Picture& picture, RenderedView& out)
{
    out.pictureFit.stretched = picture.stretched;
    out.pictureFit.keepAspectRatio = picture.keepAspectRatio;
    out.pictureFit.center = picture.center;
    out.item.content = PictureContent{};
    // A picture we cannot read, or one over the size limit, leaves its box empty.
    if (auto field = fieldValue(view)) {
        std::string_view bytes;
        // A field that is neither a Blob nor a string leaves the bytes empty.
        if (field->is<Blob>())
            bytes = field->get<Blob>().bytes;
        else if (field->is<std::string>())
            bytes = field->get<std::string>();
        // A picture from a field is opened on each printing, as its row may differ.
        out.picture = pictures_.open(bytes, view.name);
    } else {
        auto [known, fresh] = designedPictures_.try_emplace(&picture);
        if (fresh)
            known->second = pictures_.open(picture.bytes, view.name);
        out.picture = known->second;
    }
    // Transparency is applied on every render, on the cached source as well.
    if (picture.transparent)
        out.picture = pictures_.withTransparentColor(out.picture, picture.transparentColor);
    // Auto-size only applies when a picture could be opened; otherwise the design box stays.
    if (picture.autoSize && out.picture)
        out.geometry.box = autoSizeBox(out.picture->width(), out.picture->height(), out.geometry.box);
}

void ViewRenderer::renderCheckBox(const model::View& view, const model::CheckBox& box, RenderedView& out)
{
    const auto rules = interpreter_.rules();
    CheckBoxContent content;
    content.checked = box.checked;
    // Order: a script's Checked, then the expression, then the field (a null field is unchecked),
    // then the design value.
    if (const Variant* v = overrideOf(view, "Checked"))
        content.checked = script::toBoolean(*v, rules);
    else if (!box.expression.empty())
        content.checked = script::toBoolean(interpreter_.evaluate(box.expression), rules);
    else if (auto field = fieldValue(view))
        content.checked = !field->isNull() && script::toBoolean(*field, rules);
    content.checkStyle = box.checkStyle;
    content.checkColor = box.checkColor;
    // Minus draws the same as LineCross, and Empty draws nothing when unchecked.
    switch (box.uncheckStyle) {
    case model::UncheckStyle::Empty: content.showUnchecked = false; break;
    case model::UncheckStyle::Cross:
        content.showUnchecked = true;
        content.uncheckStyle = CheckStyle::Cross;
        break;
    case model::UncheckStyle::LineCross:
    case model::UncheckStyle::Minus:
        content.showUnchecked = true;
        content.uncheckStyle = CheckStyle::LineCross;
        break;
    }
    out.item.content = content;
}

void ViewRenderer::renderBarcode(const model::View& view, RenderedView& out)
{
    const auto rules = interpreter_.rules();
    BarcodeSpec barcode;
    std::string expression, fixed;
    if (view.kind == model::ViewKind::Barcode) {
        const auto& b = view.as<model::Barcode>();
        barcode.barType = b.barType;
        barcode.calcCheckSum = b.calcCheckSum;
        barcode.wideBarRatio = b.wideBarRatio;
        barcode.zoom = b.zoom;
        barcode.rotation = b.rotation;
        barcode.showText = b.showText;
        barcode.color = b.colorBar;
        expression = b.expression;
        fixed = b.text;
    } else {
        const auto& b = view.as<model::Barcode2D>();
        barcode.barType = b.barType;
        barcode.zoom = b.zoom;
        barcode.rotation = b.rotation;
        barcode.showText = b.showText;
        barcode.color = b.colorBar;
        for (const auto& [k, v] : b.properties)
            barcode.properties.emplace(k, v);
        expression = b.expression;
        fixed = b.text;
    }
    barcode.font = effectiveFont(view);
    // Data comes from the expression, then the field, then the design text with its bracketed
    // expressions filled in and no display format applied.
    if (!expression.empty())
        barcode.data = script::toString(interpreter_.evaluate(expression), rules);
    else if (auto field = fieldValue(view))
        barcode.data = script::toString(*field, rules);
    else
        barcode.data = script::expandMemo(compiledMemo(view, fixed), {}, interpreter_).text;
    // Only linear barcodes fit their box, and only once the data is known, since the symbol's
    // length depends on it.
    if (view.kind == model::ViewKind::Barcode)
        fitBoxToSymbol(out.geometry.box, barcode, view.as<model::Barcode>().hAlign);
    out.barcode = std::move(barcode);
    out.item.content = BarcodeContent{};
}

void ViewRenderer::finish(RenderedView& rendered)
{
    PreparedItem& item = rendered.item;
    // Decided when the value is placed, so that evaluating a band again (after a page
    // break) does not count as showing it.
    if (rendered.suppressRepeated) {
        // Example: the first printing of "A" stores it and shows it. A second "A" is shown empty,
        // and a following "B" is stored and shown.
        auto [it, inserted] = lastShown_.try_emplace(rendered.view, rendered.text);
        if (!inserted) {
            if (it->second == rendered.text)
                rendered.text.clear();
            else
                it->second = rendered.text;
        }
    }
    // A sketching pass returns before any layout, so contents stay as render left them.
    if (sketching_) {
        // The lines are counted all the same: they spend the same budget in both passes.
        if (rendered.isText)
            interpreter_.budget().spend(layouter_.lineCount(rendered.text, rendered.style, item.box));
        return;
    }
    if (rendered.isText) {
        TextContent content = layouter_.layoutContent(rendered.text, rendered.style, item.box);
        interpreter_.budget().spend(content.lines.size());
        // The number is kept only when text shows, so a suppressed value puts no number in a
        // spreadsheet cell.
        if (!rendered.text.empty()) {  // a repeated value suppressed shows nothing
            content.number = rendered.number;
            content.numberFormat = rendered.numberFormat;
        }
        item.content = std::move(content);
    } else if (rendered.picture) {
        PictureContent picture = makePictureContent(rendered.picture, item.box, rendered.pictureFit);
        picture.altText = pictureDescription(*rendered.view);
        item.content = std::move(picture);
    } else if (rendered.barcode) {
        try {
            item.content = engine::renderBarcode(*rendered.barcode, item.box, layouter_);
        } catch (const BarcodeError&) {
            item.content = BarcodeContent{};  // data the symbology cannot take: an empty box
        }
    } else if (item.is<LineContent>()) {
        auto& line = item.as<LineContent>();
        line.from = {item.box.x, item.box.y};
        line.to = {item.box.right(), item.box.bottom()};
    }
}

}  // namespace pt::engine::layout
