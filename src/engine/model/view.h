#pragma once
// The objects placed in bands or directly on a page: text, pictures, lines, shapes,
// subreports, check boxes and barcodes. One View struct holds what they share; the part
// that differs per kind is a std::variant member. Positions are in px (1/96 inch) as
// stored: relative to the band, or to the page for objects placed directly on it.

#include "engine/core/display_format.h"
#include "engine/model/appearance.h"
#include "engine/model/object.h"

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pt::engine::model {

enum class ViewKind {
    Memo,       // TfrxMemoView
    SysMemo,    // TfrxSysMemoView
    DmpMemo,    // TfrxDMPMemoView
    Picture,    // TfrxPictureView
    Line,       // TfrxLineView
    DmpLine,    // TfrxDMPLineView
    Shape,      // TfrxShapeView
    Subreport,  // TfrxSubreport
    CheckBox,   // TfrxCheckBoxView
    Barcode,    // TfrxBarCodeView
    Barcode2D,  // TfrxBarcode2DView
};

// Placement inside the parent band (Align).
enum class Align { None, Left, Right, Center, Width, Bottom, Client };
// How the object moves when objects above it stretch (ShiftMode).
enum class ShiftMode { Always, Never, WhenOverlapped };
enum class StretchMode { DontStretch, ActualHeight, MaxHeight };

using engine::HAlign;
using engine::VAlign;

// A conditional look of a memo: when `condition` (an expression in which `Value`
// stands for the memo's value) is true, the font, fill and frame apply.
struct Highlight {
    std::string condition;
    bool applyFont = true, applyFill = true, applyFrame = false;
    bool visible = true;
    FontSpec font;
    Fill fill;
    Frame frame;
};

struct Memo {
    std::string text;  // lines separated by CR LF, as stored
    engine::DisplayFormat displayFormat;
    // One format per expression of the text (the <Formats> collection), in order.
    std::vector<engine::DisplayFormat> formats;
    std::string expressionOpen = "[", expressionClose = "]";  // ExpressionDelimiters
    bool allowExpressions = true;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool wordBreak = false;
    bool autoWidth = false;
    StretchMode stretchMode = StretchMode::DontStretch;
    double gapX = 2, gapY = 2;  // px
    double lineSpacing = 2;     // px between lines
    double charSpacing = 0;     // px
    double paragraphGap = 0;    // px, first-line indent
    double rotation = 0;        // degrees
    bool clipped = true;
    bool underlines = false;
    bool hideZeros = false;
    bool suppressRepeated = false;
    bool allowHTMLTags = false;
    bool rtl = false;
    std::vector<Highlight> highlights;  // Highlight.* of older files, Highlights of newer
    // DMP memos only: the font style as DMP flags (FontStyle set bits) and truncation.
    int dmpFontStyle = 0;
    bool truncOutboundText = true;
};

enum class PictureFormat { None, Png, Jpeg, Bmp, Gif, Metafile, Unknown };

struct Picture {
    PictureFormat format = PictureFormat::None;
    std::string graphicClass;  // TPngImage, TJPEGImage, TBitmap, ... (empty when none)
    std::string bytes;         // the image file bytes (a bitmap with its file header)
    bool center = false;
    bool keepAspectRatio = true;
    bool stretched = true;
    bool autoSize = false;
    bool transparent = false;
    engine::Color transparentColor = engine::Color::rgb(255, 255, 255);
};

struct Line {
    bool diagonal = false;
    bool arrowStart = false, arrowEnd = false;
    bool arrowSolid = false;
    double arrowWidth = 5, arrowLength = 20;  // px
};

struct Shape {
    engine::ShapeKind shape = engine::ShapeKind::Rectangle;
    double curve = 0;  // round-rectangle corner, in the designer's units
};

struct Subreport {
    std::string page;  // name of the report page printed in place
    bool printOnParent = false;
};

enum class UncheckStyle { Empty, Cross, LineCross, Minus };

struct CheckBox {
    bool checked = true;
    std::string expression;  // when set, decides Checked at print time
    engine::CheckStyle checkStyle = engine::CheckStyle::Cross;
    UncheckStyle uncheckStyle = UncheckStyle::Empty;
    engine::Color checkColor = engine::Color::rgb(0, 0, 0);
};

struct Barcode {
    std::string barType = "bcCode39";  // the template's name, e.g. "bcCode128"
    std::string expression;            // evaluated per print when set
    std::string text = "12345678";     // the fixed data otherwise
    double rotation = 0;
    double zoom = 1;
    bool showText = true;
    bool calcCheckSum = false;
    double wideBarRatio = 2;
    engine::Color colorBar = engine::Color::rgb(0, 0, 0);
    HAlign hAlign = HAlign::Left;
};

struct Barcode2D {
    std::string barType = "bcCodeQR";
    std::string expression;
    std::string text;
    double rotation = 0;
    double zoom = 1;
    bool showText = false;
    engine::Color colorBar = engine::Color::rgb(0, 0, 0);
    HAlign hAlign = HAlign::Left;
    // BarProperties.* attributes without the prefix ("ErrorLevels" -> "ecL", ...).
    std::map<std::string, std::string, pt::LessIgnoreCase> properties;
};

using ViewContent = std::variant<Memo, Picture, Line, Shape, Subreport, CheckBox, Barcode, Barcode2D>;

struct View : ObjectBase {
    ViewKind kind = ViewKind::Memo;
    double left = 0, top = 0, width = 0, height = 0;  // px
    Align align = Align::None;
    bool visible = true;
    bool printable = true;
    ShiftMode shiftMode = ShiftMode::Always;
    Fill fill;
    Frame frame;
    // ParentFont (default true) takes the enclosing band's font; the reader resolves
    // it, so `font` is always the font to use.
    bool parentFont = true;
    FontSpec font;
    std::string style;        // name of an entry of Report::styles, applied at load
    std::string dataSet;      // component name, as written (DataSet)
    std::string dataSetName;  // user name of the data source (DataSetName)
    std::string dataField;
    std::string tagStr;
    int groupIndex = 0;
    ViewContent content;

    template <class T>
    bool is() const
    {
        return std::holds_alternative<T>(content);
    }
    template <class T>
    const T& as() const
    {
        return std::get<T>(content);
    }
    template <class T>
    T& as()
    {
        return std::get<T>(content);
    }
    Memo* memo() { return std::get_if<Memo>(&content); }
    const Memo* memo() const { return std::get_if<Memo>(&content); }
};

}  // namespace pt::engine::model
