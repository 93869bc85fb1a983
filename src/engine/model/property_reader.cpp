/*
 * Turns the attribute maps of template objects into the typed model. PropertyReader looks names
 * up, optionally under a dotted prefix made by sub. Each typed getter writes its target only when
 * the attribute is present, so model defaults and earlier values survive missing attributes. The
 * view, band, page and report readers first copy the raw attributes, events and name through
 * readObject, then fill their fields. Appearance is layered: the style's parts first, then the
 * object's own Fill, Frame and Font attributes, then ParentFont.
 */
#include "engine/model/property_reader.h"

#include "base/strings.h"
#include "engine/model/picture_data.h"
#include "engine/model/value_parsing.h"

#include <cmath>

namespace pt::engine::model {
namespace {

using engine::Color;

void readEvents(const Attributes& attributes, Events& events)
{
    for (const auto& [name, value] : attributes) {
        // An event needs more than the bare "On", no dot in its name (so dotted sub-properties are
        // excluded) and a non-empty value. For example OnBeforePrint with a procedure name is
        // kept.
        if (name.size() > 2 && startsWithIgnoreCase(name, "On") && name.find('.') == std::string::npos &&
            !value.empty())
            events[name] = value;
    }
}

// What every object reads first: the attributes as written, its events and its name.
PropertyReader readObject(const Attributes& attributes, ObjectBase& object)
{
    PropertyReader r(attributes);
    object.attributes = attributes;
    readEvents(attributes, object.events);
    r.text("Name", object.name);
    return r;
}

// Left, Top, Width and Height of a view, band or page.
template <class T>
void readBounds(const PropertyReader& r, T& object)
{
    r.number("Left", object.left);
    r.number("Top", object.top);
    r.number("Width", object.width);
    r.number("Height", object.height);
}

// The data set a view, band or page is bound to.
template <class T>
void readDataSet(const PropertyReader& r, T& object)
{
    r.text("DataSet", object.dataSet);
    r.text("DataSetName", object.dataSetName);
}

// ApplyFont/ApplyFill/ApplyFrame with the font, fill and frame a style or highlight applies.
template <class T>
void readAppearance(const PropertyReader& r, T& target)
{
    // The Apply flags only record whether the style or highlight applies these parts. The font,
    // fill and frame themselves are read whether or not the flags are set.
    r.boolean("ApplyFont", target.applyFont);
    r.boolean("ApplyFill", target.applyFill);
    r.boolean("ApplyFrame", target.applyFrame);
    readFont(r, target.font);
    readFill(r, target.fill);
    readFrame(r, target.frame);
}

template <class E>
void readEnum(const PropertyReader& reader, std::string_view name,
              std::initializer_list<std::pair<std::string_view, E>> names, E& out)
{
    // Only an attribute that is present reaches parseEnum, so an absent one keeps the value
    // already in `out`.
    if (const std::string* value = reader.raw(name))
        parseEnum(*value, names, out);
}

engine::LineStyle parseLineStyleOr(const std::string& text, engine::LineStyle fallback)
{
    engine::LineStyle style = fallback;
    // Starts from the fallback, so the current style stays unless parseEnum sets another. fsAltDot
    // and fsSquare have no style of their own and become Dot and Solid.
    parseEnum<engine::LineStyle>(text,
                                 {{"fsSolid", engine::LineStyle::Solid},
                                  {"fsDash", engine::LineStyle::Dash},
                                  {"fsDot", engine::LineStyle::Dot},
                                  {"fsDashDot", engine::LineStyle::DashDot},
                                  {"fsDashDotDot", engine::LineStyle::DashDotDot},
                                  {"fsDouble", engine::LineStyle::Double},
                                  {"fsAltDot", engine::LineStyle::Dot},
                                  {"fsSquare", engine::LineStyle::Solid}},
                                 style);
    return style;
}

void readStroke(const PropertyReader& reader, engine::Stroke& stroke)
{
    reader.number("Width", stroke.width);
    // A colour of clDefault resolves to black here, the whenDefault passed in.
    reader.color("Color", stroke.color, Color::rgb(0, 0, 0));
    if (const std::string* style = reader.raw("Style"))
        stroke.style = parseLineStyleOr(*style, stroke.style);
}

// Frame.Typ is a bit set; older files write it as a set of names ("[ftLeft,ftTop]").
bool parseFrameTyp(std::string_view text, int& out)
{
    // Integer form keeps only the low four bits: 21 gives 21 & 15 = 5, which is left and top.
    std::int64_t bits = 0;
    if (parseInteger(text, bits)) {
        out = int(bits & 0xF);
        return true;
    }
    // Name form matches substrings of the lower-cased text, so "[ftLeft,ftTop]" gives 1 | 4 = 5.
    // Text without any "ft" is rejected, and the caller then keeps the frame's sides.
    std::string lowered = toLowerAscii(trimView(text));
    if (lowered.find("ft") == std::string::npos)
        return false;
    int result = 0;
    if (lowered.find("ftleft") != std::string::npos)
        result |= 1;
    if (lowered.find("ftright") != std::string::npos)
        result |= 2;
    if (lowered.find("fttop") != std::string::npos)
        result |= 4;
    if (lowered.find("ftbottom") != std::string::npos)
        result |= 8;
    out = result;
    return true;
}

void readHAlign(const PropertyReader& r, HAlign& align)
{
    readEnum<HAlign>(r, "HAlign",
                     {{"haLeft", HAlign::Left},
                      {"haRight", HAlign::Right},
                      {"haCenter", HAlign::Center},
                      {"haBlock", HAlign::Justify}},
                     align);
}

void splitDelimiters(const std::string& text, Memo& memo)
{
    // The text is split at the first comma, and both halves must be non-empty. "[,]" gives "[" and
    // "]", while ",]" or "[," leave the memo's delimiters unchanged.
    size_t comma = text.find(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 >= text.size())
        return;
    memo.expressionOpen = text.substr(0, comma);
    memo.expressionClose = text.substr(comma + 1);
}

void readMemo(const PropertyReader& r, const View& view, Memo& memo)
{
    // The first of Text, Memo.UTF8W, Memo.UTF8 and Memo.Text that is present wins, even when its
    // value is empty.
    if (const std::string* text = r.raw("Text"))
        memo.text = *text;
    else if ((text = r.raw("Memo.UTF8W")))
        memo.text = *text;
    else if ((text = r.raw("Memo.UTF8")))
        memo.text = *text;
    else if ((text = r.raw("Memo.Text")))
        memo.text = *text;
    readDisplayFormat(r.sub("DisplayFormat."), memo.displayFormat);
    if (const std::string* delimiters = r.raw("ExpressionDelimiters"))
        splitDelimiters(*delimiters, memo);
    r.boolean("AllowExpressions", memo.allowExpressions);
    readHAlign(r, memo.hAlign);
    readEnum<VAlign>(r, "VAlign",
                     {{"vaTop", VAlign::Top}, {"vaBottom", VAlign::Bottom}, {"vaCenter", VAlign::Center}},
                     memo.vAlign);
    r.boolean("WordWrap", memo.wordWrap);
    r.boolean("WordBreak", memo.wordBreak);
    r.boolean("AutoWidth", memo.autoWidth);
    readEnum<StretchMode>(r, "StretchMode",
                          {{"smDontStretch", StretchMode::DontStretch},
                           {"smActualHeight", StretchMode::ActualHeight},
                           {"smMaxHeight", StretchMode::MaxHeight}},
                          memo.stretchMode);
    r.number("GapX", memo.gapX);
    r.number("GapY", memo.gapY);
    r.number("LineSpacing", memo.lineSpacing);
    r.number("CharSpacing", memo.charSpacing);
    r.number("ParagraphGap", memo.paragraphGap);
    r.number("Rotation", memo.rotation);
    r.boolean("Clipped", memo.clipped);
    r.boolean("Underlines", memo.underlines);
    r.boolean("HideZeros", memo.hideZeros);
    r.boolean("SuppressRepeated", memo.suppressRepeated);
    r.boolean("AllowHTMLTags", memo.allowHTMLTags);
    r.boolean("RTLReading", memo.rtl);
    r.integer("FontStyle", memo.dmpFontStyle);
    r.boolean("TruncOutboundText", memo.truncOutboundText);
    // The single highlight of older files.
    PropertyReader highlight = r.sub("Highlight.");
    // The single legacy highlight is added only when its condition is not blank. It starts from
    // the view's already resolved font in red, and readHighlight's own Font attributes then
    // override that.
    if (const std::string* condition = highlight.raw("Condition");
        condition && !trimView(*condition).empty()) {
        Highlight item;
        item.font = view.font;
        item.font.color = Color::rgb(255, 0, 0);
        item.condition = *condition;
        readHighlight(highlight, item);
        memo.highlights.push_back(std::move(item));
    }
}

void readPicture(const PropertyReader& r, Picture& picture)
{
    // An unreadable PropData leaves the picture empty; the display flags below are read
    // regardless.
    if (const std::string* data = r.raw("Picture.PropData"))
        readPicturePropData(*data, picture);
    r.boolean("Center", picture.center);
    r.boolean("KeepAspectRatio", picture.keepAspectRatio);
    r.boolean("Stretched", picture.stretched);
    r.boolean("AutoSize", picture.autoSize);
    r.boolean("Transparent", picture.transparent);
    // clDefault for the transparent colour resolves to white.
    r.color("TransparentColor", picture.transparentColor, Color::rgb(255, 255, 255));
}

void readLine(const PropertyReader& r, Line& line)
{
    r.boolean("Diagonal", line.diagonal);
    r.boolean("ArrowStart", line.arrowStart);
    r.boolean("ArrowEnd", line.arrowEnd);
    r.boolean("ArrowSolid", line.arrowSolid);
    r.number("ArrowWidth", line.arrowWidth);
    r.number("ArrowLength", line.arrowLength);
}

void readShape(const PropertyReader& r, Shape& shape)
{
    using engine::ShapeKind;
    readEnum<ShapeKind>(r, "Shape",
                        {{"skRectangle", ShapeKind::Rectangle},
                         {"skRoundRectangle", ShapeKind::RoundRectangle},
                         {"skEllipse", ShapeKind::Ellipse},
                         {"skTriangle", ShapeKind::Triangle},
                         {"skDiamond", ShapeKind::Diamond},
                         {"skDiagonal1", ShapeKind::Diagonal1},
                         {"skDiagonal2", ShapeKind::Diagonal2}},
                        shape.shape);
    r.number("Curve", shape.curve);
}

void readCheckBox(const PropertyReader& r, CheckBox& box)
{
    using engine::CheckStyle;
    r.boolean("Checked", box.checked);
    r.text("Expression", box.expression);
    readEnum<CheckStyle>(r, "CheckStyle",
                         {{"csCross", CheckStyle::Cross},
                          {"csCheck", CheckStyle::Check},
                          {"csLineCross", CheckStyle::LineCross},
                          {"csPlus", CheckStyle::Plus}},
                         box.checkStyle);
    readEnum<UncheckStyle>(r, "UncheckStyle",
                           {{"usEmpty", UncheckStyle::Empty},
                            {"usCross", UncheckStyle::Cross},
                            {"usLineCross", UncheckStyle::LineCross},
                            {"usMinus", UncheckStyle::Minus}},
                           box.uncheckStyle);
    // clDefault for the check colour resolves to black.
    r.color("CheckColor", box.checkColor, Color::rgb(0, 0, 0));
}

// What linear and 2D barcodes both have.
template <class T>
void readBarcodeCommon(const PropertyReader& r, T& code)
{
    r.text("BarType", code.barType);
    r.text("Expression", code.expression);
    r.text("Text", code.text);
    r.number("Rotation", code.rotation);
    r.number("Zoom", code.zoom);
    r.boolean("ShowText", code.showText);
    // clDefault for the bar colour resolves to black.
    r.color("ColorBar", code.colorBar, Color::rgb(0, 0, 0));
    readHAlign(r, code.hAlign);
}

void readBarcode(const PropertyReader& r, Barcode& code)
{
    readBarcodeCommon(r, code);
    r.boolean("CalcCheckSum", code.calcCheckSum);
    r.number("WideBarRatio", code.wideBarRatio);
}

void readBarcode2D(const PropertyReader& r, const Attributes& attributes, Barcode2D& code)
{
    readBarcodeCommon(r, code);
    constexpr std::string_view prefix = "BarProperties.";
    // Every attribute under BarProperties. is stored as text with the prefix cut off, so
    // BarProperties.X is kept under X.
    for (const auto& [name, value] : attributes)
        if (startsWithIgnoreCase(name, prefix))
            code.properties[name.substr(prefix.size())] = value;
}

}  // namespace

const std::string* PropertyReader::raw(std::string_view name) const
{
    // With a prefix from sub, the names are joined before the lookup: sub("Font.") followed by
    // raw("Name") finds Font.Name.
    auto it = attributes_.find(prefix_.empty() ? std::string(name) : prefix_ + std::string(name));
    return it == attributes_.end() ? nullptr : &it->second;
}

void PropertyReader::text(std::string_view name, std::string& out) const
{
    if (const std::string* value = raw(name))
        out = *value;
}

void PropertyReader::number(std::string_view name, double& out) const
{
    if (const std::string* value = raw(name))
        parseNumber(*value, out);
}

void PropertyReader::integer(std::string_view name, int& out) const
{
    std::int64_t value = 0;
    if (const std::string* text = raw(name); text && parseInteger(*text, value))
        out = int(value);
}

void PropertyReader::boolean(std::string_view name, bool& out) const
{
    if (const std::string* value = raw(name))
        parseBoolean(*value, out);
}

void PropertyReader::color(std::string_view name, Color& out, Color whenDefault) const
{
    const std::string* value = raw(name);
    if (!value)
        return;
    std::int64_t number = 0;
    // Integers go through colorFromTColor, so 255 is red ($00BBGGRR) and clDefault's number gives
    // whenDefault. Other text goes to parseColor, which also knows names and $-hex. A value
    // neither accepts leaves `out` unchanged.
    if (parseInteger(*value, number))
        out = colorFromTColor(number, whenDefault);
    else
        parseColor(*value, out);
}

// Answers whether any usable Font attribute was written. resolveFont takes that as the object
// having a font of its own.
bool readFont(const PropertyReader& reader, FontSpec& font)
{
    PropertyReader r = reader.sub("Font.");
    bool any = false;
    if (const std::string* name = r.raw("Name"); name && !trimView(*name).empty()) {
        font.family = std::string(trimView(*name));
        any = true;
    }
    double height = 0;
    // Example: Height -13 gives 13 * 72 / 96 = 9.75 pt. A zero or unreadable height is ignored.
    if (const std::string* text = r.raw("Height"); text && parseNumber(*text, height) && height != 0) {
        // Negative: character height in pixels at 96 dpi; positive: cell height, close enough.
        font.size = std::fabs(height) * 72.0 / 96.0;
        any = true;
    }
    double size = 0;
    // Read after Height, so a positive Size wins when both are written.
    if (const std::string* text = r.raw("Size"); text && parseNumber(*text, size) && size > 0) {
        font.size = size;
        any = true;
    }
    // Style sets all four flags at once, from integer bits or from fs names found as substrings.
    // For example 5 means bold and underline. Text matching neither form clears all four.
    if (const std::string* text = r.raw("Style")) {
        std::int64_t bits = 0;
        if (parseInteger(*text, bits)) {
            font.bold = bits & 1;
            font.italic = bits & 2;
            font.underline = bits & 4;
            font.strikeout = bits & 8;
        } else {
            std::string lowered = toLowerAscii(*text);
            font.bold = lowered.find("fsbold") != std::string::npos;
            font.italic = lowered.find("fsitalic") != std::string::npos;
            font.underline = lowered.find("fsunderline") != std::string::npos;
            font.strikeout = lowered.find("fsstrikeout") != std::string::npos;
        }
        any = true;
    }
    if (r.has("Color")) {
        r.color("Color", font.color, Color::rgb(0, 0, 0));
        // For fonts, clNone becomes black, and clDefault gives black through whenDefault.
        if (font.color.isNone())
            font.color = Color::rgb(0, 0, 0);
        any = true;
    }
    // Presence alone counts as an own font, even when the value is not an integer.
    if (r.has("Charset")) {
        r.integer("Charset", font.charset);
        any = true;
    }
    return any;
}

void readFrame(const PropertyReader& reader, Frame& frame)
{
    PropertyReader r = reader.sub("Frame.");
    if (const std::string* typ = r.raw("Typ")) {
        int bits = 0;
        // An unreadable Typ keeps the current sides.
        if (parseFrameTyp(*typ, bits)) {
            frame.left = bits & 1;
            frame.right = bits & 2;
            frame.top = bits & 4;
            frame.bottom = bits & 8;
        }
    }
    // Frame.Width/Color/Style set every side; per-side lines of newer files refine them.
    if (r.has("Width") || r.has("Color") || r.has("Style")) {
        // The shared stroke starts from the current left line, so only the given parts change, and
        // it then replaces all four sides. The per-side reads come after it, so LeftLine.* and the
        // like win over the shared values.
        engine::Stroke common = frame.leftLine;
        readStroke(r, common);
        frame.leftLine = frame.topLine = frame.rightLine = frame.bottomLine = common;
    }
    readStroke(r.sub("LeftLine."), frame.leftLine);
    readStroke(r.sub("TopLine."), frame.topLine);
    readStroke(r.sub("RightLine."), frame.rightLine);
    readStroke(r.sub("BottomLine."), frame.bottomLine);
    // DropShadow defaults to whether a width is already set, and ShadowWidth to the current width
    // or 4. DropShadow True with no width gives 4; DropShadow False gives 0 whatever width is
    // written.
    bool dropShadow = frame.shadowWidth > 0;
    r.boolean("DropShadow", dropShadow);
    double shadowWidth = frame.shadowWidth > 0 ? frame.shadowWidth : 4;
    r.number("ShadowWidth", shadowWidth);
    frame.shadowWidth = dropShadow ? shadowWidth : 0;
    // clDefault for the shadow colour resolves to black.
    r.color("ShadowColor", frame.shadowColor, Color::rgb(0, 0, 0));
}

void readFill(const PropertyReader& r, Fill& fill)
{
    // The plain Color is read first, so Fill.BackColor wins when both are written.
    r.color("Color", fill.backColor, Color::none());
    readEnum<FillType>(
        r, "FillType",
        {{"ftBrush", FillType::Brush}, {"ftGradient", FillType::Gradient}, {"ftGlass", FillType::Glass}},
        fill.type);
    PropertyReader f = r.sub("Fill.");
    f.color("BackColor", fill.backColor, Color::none());
    f.color("ForeColor", fill.foreColor, Color::rgb(0, 0, 0));
    f.color("StartColor", fill.startColor, Color::rgb(255, 255, 255));
    f.color("EndColor", fill.endColor, Color::rgb(0, 0, 0));
    readEnum<GradientStyle>(f, "GradientStyle",
                            {{"gsHorizontal", GradientStyle::Horizontal},
                             {"gsVertical", GradientStyle::Vertical},
                             {"gsElliptic", GradientStyle::Elliptic},
                             {"gsRectangle", GradientStyle::Rectangle},
                             {"gsVertCenter", GradientStyle::VertCenter},
                             {"gsHorizCenter", GradientStyle::HorizCenter}},
                            fill.gradientStyle);
    // For glass fills, Fill.Color, when present, replaces the back colour once more.
    if (fill.type == FillType::Glass)
        f.color("Color", fill.backColor, Color::none());
}

void readDisplayFormat(const PropertyReader& r, engine::DisplayFormat& format)
{
    using engine::DisplayKind;
    readEnum<DisplayKind>(r, "Kind",
                          {{"fkText", DisplayKind::Text},
                           {"fkNumeric", DisplayKind::Numeric},
                           {"fkDateTime", DisplayKind::DateTime},
                           {"fkBoolean", DisplayKind::Boolean}},
                          format.kind);
    r.text("FormatStr", format.formatStr);
    r.text("DecimalSeparator", format.decimalSeparator);
    r.text("ThousandSeparator", format.thousandSeparator);
}

void readHighlight(const PropertyReader& r, Highlight& highlight)
{
    r.text("Condition", highlight.condition);
    r.boolean("Visible", highlight.visible);
    readAppearance(r, highlight);
}

void resolveFont(const PropertyReader& reader, const FontSpec& parentFont, const Style* style,
                 bool& parentFontFlag, FontSpec& font)
{
    // The order matters. The font starts from the parent, the style's font replaces it when the
    // style applies one, and the object's Font attributes then refine it. ParentFont defaults to
    // whether anything of its own was found. Example: a view with only Font.Size 12 gets
    // ParentFont false and the parent font at size 12.
    font = parentFont;
    bool ownFont = false;
    if (style && style->applyFont) {
        font = style->font;
        ownFont = true;
    }
    ownFont = readFont(reader, font) || ownFont;
    parentFontFlag = !ownFont;
    // An explicit ParentFont True discards the style and own font and returns to the parent font.
    // ParentFont False keeps what was built, which may be only a copy of the parent.
    reader.boolean("ParentFont", parentFontFlag);
    if (parentFontFlag)
        font = parentFont;
}

void readViewProperties(const Attributes& attributes, const FontSpec& parentFont, const Style* style,
                        View& view)
{
    const PropertyReader r = readObject(attributes, view);
    readBounds(r, view);
    readEnum<Align>(r, "Align",
                    {{"baNone", Align::None},
                     {"baLeft", Align::Left},
                     {"baRight", Align::Right},
                     {"baCenter", Align::Center},
                     {"baWidth", Align::Width},
                     {"baBottom", Align::Bottom},
                     {"baClient", Align::Client}},
                    view.align);
    r.boolean("Visible", view.visible);
    r.boolean("Printable", view.printable);
    readEnum<ShiftMode>(r, "ShiftMode",
                        {{"smAlways", ShiftMode::Always},
                         {"smDontShift", ShiftMode::Never},
                         {"smWhenOverlapped", ShiftMode::WhenOverlapped}},
                        view.shiftMode);
    r.text("Style", view.style);
    // The style's fill and frame are laid down before the view's own Fill and Frame attributes,
    // which then override single parts of them.
    if (style) {
        if (style->applyFill)
            view.fill = style->fill;
        if (style->applyFrame)
            view.frame = style->frame;
    }
    readFill(r, view.fill);
    readFrame(r, view.frame);
    resolveFont(r, parentFont, style, view.parentFont, view.font);
    readDataSet(r, view);
    r.text("DataField", view.dataField);
    r.text("TagStr", view.tagStr);
    r.integer("GroupIndex", view.groupIndex);

    // view.kind must already be set by the caller, since it selects which content is built here.
    switch (view.kind) {
    case ViewKind::Memo:
    case ViewKind::SysMemo:
    case ViewKind::DmpMemo: {
        Memo memo;
        // Runs after resolveFont because the legacy highlight copies view.font.
        readMemo(r, view, memo);
        view.content = std::move(memo);
        break;
    }
    case ViewKind::Picture: {
        Picture picture;
        readPicture(r, picture);
        view.content = std::move(picture);
        break;
    }
    case ViewKind::Line:
    case ViewKind::DmpLine: {
        Line line;
        readLine(r, line);
        view.content = line;
        break;
    }
    case ViewKind::Shape: {
        Shape shape;
        readShape(r, shape);
        view.content = shape;
        break;
    }
    case ViewKind::Subreport: {
        Subreport subreport;
        r.text("Page", subreport.page);
        r.boolean("PrintOnParent", subreport.printOnParent);
        view.content = std::move(subreport);
        break;
    }
    case ViewKind::CheckBox: {
        CheckBox box;
        readCheckBox(r, box);
        view.content = std::move(box);
        break;
    }
    case ViewKind::Barcode: {
        Barcode code;
        readBarcode(r, code);
        view.content = std::move(code);
        break;
    }
    case ViewKind::Barcode2D: {
        Barcode2D code;
        // Also gets the raw attributes, to collect the BarProperties entries.
        readBarcode2D(r, attributes, code);
        view.content = std::move(code);
        break;
    }
    }
}

void readBandProperties(const Attributes& attributes, const FontSpec& pageFont, Band& band)
{
    const PropertyReader r = readObject(attributes, band);
    readBounds(r, band);
    r.boolean("Visible", band.visible);
    r.boolean("Stretched", band.stretched);
    r.boolean("StartNewPage", band.startNewPage);
    r.boolean("AllowSplit", band.allowSplit);
    r.boolean("KeepChild", band.keepChild);
    r.boolean("PrintChildIfInvisible", band.printChildIfInvisible);
    r.text("Child", band.child);
    r.text("OutlineText", band.outlineText);
    readFill(r, band.fill);
    readFrame(r, band.frame);
    // Bands take no style: the page font is the parent, and a band with no Font attributes of its
    // own gets it unchanged.
    resolveFont(r, pageFont, nullptr, band.parentFont, band.font);

    // The data, group and header fields are read whatever the band's kind, so a field written on a
    // band of another kind is still stored.
    readDataSet(r, band);
    r.integer("RowCount", band.rowCount);
    r.text("Filter", band.filter);
    r.integer("Columns", band.columns);
    r.number("ColumnWidth", band.columnWidth);
    r.number("ColumnGap", band.columnGap);
    r.boolean("KeepTogether", band.keepTogether);
    r.boolean("KeepHeader", band.keepHeader);
    r.boolean("KeepFooter", band.keepFooter);
    r.boolean("PrintIfDetailEmpty", band.printIfDetailEmpty);
    r.boolean("FooterAfterEach", band.footerAfterEach);
    r.text("Condition", band.condition);
    r.boolean("ResetPageNumbers", band.resetPageNumbers);
    r.boolean("DrillDown", band.drillDown);
    r.boolean("KeepWithData", band.keepWithData);
    r.boolean("ReprintOnNewPage", band.reprintOnNewPage);
    r.boolean("PrintOnFirstPage", band.printOnFirstPage);
    r.boolean("PrintOnLastPage", band.printOnLastPage);
    r.boolean("PrintAtBottom", band.printAtBottom);
    r.boolean("PrintOnTop", band.printOnTop);
}

void readPageProperties(const Attributes& attributes, Page& page)
{
    const PropertyReader r = readObject(attributes, page);
    r.integer("PaperSize", page.paperSize);
    r.number("PaperWidth", page.paperWidth);
    r.number("PaperHeight", page.paperHeight);
    r.number("LeftMargin", page.leftMargin);
    r.number("TopMargin", page.topMargin);
    r.number("RightMargin", page.rightMargin);
    r.number("BottomMargin", page.bottomMargin);
    readEnum<Orientation>(r, "Orientation",
                          {{"poPortrait", Orientation::Portrait}, {"poLandscape", Orientation::Landscape}},
                          page.orientation);
    r.boolean("MirrorMargins", page.mirrorMargins);
    r.integer("Columns", page.columns);
    r.number("ColumnWidth", page.columnWidth);
    // Each line that parses as a number adds one position and other lines are skipped, so the
    // count can differ from Columns.
    if (const std::string* positions = r.raw("ColumnPositions.Text")) {
        for (const std::string& line : splitLines(*positions)) {
            double value = 0;
            if (parseNumber(line, value))
                page.columnPositions.push_back(value);
        }
    }
    readFrame(r, page.frame);
    readFill(r, page.fill);
    // Unlike bands and views, the page reads its font without resolveFont, so only the Font
    // attributes actually written change the model default.
    readFont(r, page.font);
    readDataSet(r, page);
    r.boolean("TitleBeforeHeader", page.titleBeforeHeader);
    r.boolean("PrintOnPreviousPage", page.printOnPreviousPage);
    r.boolean("ResetPageNumbers", page.resetPageNumbers);
    r.boolean("EndlessWidth", page.endlessWidth);
    r.boolean("EndlessHeight", page.endlessHeight);
    r.boolean("Visible", page.visible);
    // An unreadable back picture leaves backPicture empty.
    if (const std::string* data = r.raw("BackPicture.PropData"))
        readPicturePropData(*data, page.backPicture);
    // Bounds and caption matter for dialog pages; they are read for every page kind.
    readBounds(r, page);
    r.text("Caption", page.caption);
}

void readReportProperties(const Attributes& attributes, Report& report)
{
    const PropertyReader r = readObject(attributes, report);
    r.text("Version", report.version);
    // A blank ScriptLanguage keeps the model default instead of storing empty text.
    if (const std::string* language = r.raw("ScriptLanguage"); language && !trimView(*language).empty())
        report.scriptLanguage = std::string(trimView(*language));
    r.text("ScriptText.Text", report.scriptText);
    PropertyReader options = r.sub("EngineOptions.");
    options.boolean("ConvertNulls", report.engineOptions.convertNulls);
    options.boolean("IgnoreDevByZero", report.engineOptions.ignoreDevByZero);
    options.boolean("IgnoreExprError", report.engineOptions.ignoreExprError);
    options.boolean("DoublePass", report.engineOptions.doublePass);
    options.boolean("PrintIfEmpty", report.engineOptions.printIfEmpty);
    r.text("ParentReport", report.parentReport);
}

void readStyleProperties(const Attributes& attributes, Style& style)
{
    // Styles do not go through readObject: no events are read, only the name and the applied font,
    // fill and frame.
    PropertyReader r(attributes);
    style.attributes = attributes;
    r.text("Name", style.name);
    readAppearance(r, style);
}

}  // namespace pt::engine::model
