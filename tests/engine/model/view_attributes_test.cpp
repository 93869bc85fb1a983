// One memo with the attributes under test, read through the whole reader.

#include "engine/model/reader.h"

#include <gtest/gtest.h>

#include <functional>

namespace pt::engine::model {
namespace {

using engine::Color;

// Loads a template whose only band holds one memo with `attributes`, after a style
// "Boxed" (frame on all sides, 3 px, drop shadow 6 px).
View loadMemo(const std::string& attributes, ErrorSink& errors, Report& report)
{
    // The style "Boxed" is declared ahead of the page so that a memo naming it can pick it up. The
    // attributes are spliced raw into the memo tag, so a case must write them already XML-escaped,
    // as the highlight cases do with &gt;.
    std::string text =
        "<TfrxReport><Styles><item Name=\"Boxed\" Frame.Typ=\"15\" Frame.Width=\"3\" "
        "Frame.DropShadow=\"True\" "
        "Frame.ShadowWidth=\"6\"/></Styles><TfrxReportPage Name=\"Page1\"><TfrxMasterData "
        "Name=\"MasterData1\">"
        "<TfrxMemoView Name=\"Memo1\" " +
        attributes + "/></TfrxMasterData></TfrxReportPage></TfrxReport>";
    // The report goes into the caller's object, not a local, so the pointer from findView points
    // into storage that outlives this call. The memo is then moved out of that report, so the
    // caller should read Memo1 through the returned View and not through the report.
    report = loadReportFromBytes(text, errors);
    View* view = report.findView("Memo1");
    // Throwing here, instead of returning a default View, makes a template that failed to load
    // show up as a test error rather than as a pass or fail against default values.
    if (!view)
        throw std::runtime_error("Memo1 not loaded");
    return std::move(*view);
}

TEST(ViewAttributes, FramesInEveryForm)
{
    // Pairs the attribute text of one memo with a check on the Frame read from it.
    struct Case {
        const char* attributes;
        std::function<void(const Frame&)> check;
    };
    // Frame.Typ takes a number, a set such as [ftRight,ftBottom], or a single name. Numbers
    // combine sides: 5 gives left and top, 8 gives bottom alone, and 15 in the style gives all
    // four. An unknown name leaves no side set.
    const Case cases[] = {
        {"Frame.Typ=\"5\"", [](const Frame& f) { EXPECT_TRUE(f.left && f.top && !f.right && !f.bottom); }},
        {"Frame.Typ=\"[ftRight,ftBottom]\"",
         [](const Frame& f) { EXPECT_TRUE(!f.left && !f.top && f.right && f.bottom); }},
        {"Frame.Typ=\"ftTop\"", [](const Frame& f) { EXPECT_TRUE(f.top && !f.left); }},
        {"Frame.Typ=\"bogus\"", [](const Frame& f) { EXPECT_FALSE(f.any()); }},
        {"Frame.Width=\"2\" Frame.BottomLine.Width=\"4\" Frame.TopLine.Style=\"fsDouble\"",
         [](const Frame& f) {
             // Frame.Width sets the width of every side, and BottomLine.Width then overrides only
             // the bottom. TopLine.Style changes only the top, so the left line keeps Solid.
             EXPECT_DOUBLE_EQ(f.leftLine.width, 2);
             EXPECT_DOUBLE_EQ(f.bottomLine.width, 4);
             EXPECT_EQ(f.topLine.style, engine::LineStyle::Double);
             EXPECT_EQ(f.leftLine.style, engine::LineStyle::Solid);
         }},
        {"Frame.Style=\"FSDOT\" Frame.Color=\"clRed\"",
         [](const Frame& f) {
             // Style names match in any case, so FSDOT gives Dot. Frame.Style and Frame.Color
             // reach the right side as well, and clRed resolves to rgb(255, 0, 0).
             EXPECT_EQ(f.rightLine.style, engine::LineStyle::Dot);
             EXPECT_EQ(f.rightLine.color, Color::rgb(255, 0, 0));
         }},
        {"Frame.DropShadow=\"True\"", [](const Frame& f) { EXPECT_DOUBLE_EQ(f.shadowWidth, 4); }},
        // A style's frame stays unless the memo's own attributes change it.
        {"Style=\"Boxed\"",
         [](const Frame& f) {
             // With nothing of its own, the memo takes all four sides, width 3 and shadow 6 from
             // the style. With DropShadow alone and no style (the case above), the shadow width is
             // 4.
             EXPECT_TRUE(f.left && f.right && f.top && f.bottom);
             EXPECT_DOUBLE_EQ(f.bottomLine.width, 3);
             EXPECT_DOUBLE_EQ(f.shadowWidth, 6);
         }},
        {"Style=\"Boxed\" Frame.Typ=\"8\" Frame.DropShadow=\"False\"",
         [](const Frame& f) {
             // Typ 8 replaces the style's four sides with the bottom only, but the style's width
             // of 3 survives. DropShadow False brings the shadow width down to 0, so each
             // attribute overrides only its own part of the style's frame.
             EXPECT_TRUE(f.bottom && !f.top);
             EXPECT_DOUBLE_EQ(f.bottomLine.width, 3);
             EXPECT_DOUBLE_EQ(f.shadowWidth, 0);
         }},
    };
    // Each case loads its own template, with a fresh sink and report, so one case cannot leak into
    // the next. SCOPED_TRACE tags any failure with the attribute text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        ErrorSink errors;
        Report report;
        View view = loadMemo(c.attributes, errors, report);
        // This must hold for the "bogus" case too: an unknown frame name falls back to the default
        // without any error.
        EXPECT_TRUE(errors.empty());
        c.check(view.frame);
    }
}

TEST(ViewAttributes, EnumerationsByNameInAnyCaseAndUnknownNamesKeepTheDefault)
{
    struct Case {
        const char* attributes;
        std::function<void(const View&)> check;
    };
    // Names match in any case (BABOTTOM gives Bottom). An unknown name such as baSideways keeps
    // the default, Align::None, and like every other case here it must leave the error sink empty.
    const Case cases[] = {
        {"Align=\"baClient\"", [](const View& v) { EXPECT_EQ(v.align, Align::Client); }},
        {"Align=\"BABOTTOM\"", [](const View& v) { EXPECT_EQ(v.align, Align::Bottom); }},
        {"Align=\"baSideways\"", [](const View& v) { EXPECT_EQ(v.align, Align::None); }},
        {"ShiftMode=\"smDontShift\"", [](const View& v) { EXPECT_EQ(v.shiftMode, ShiftMode::Never); }},
        {"HAlign=\"haCenter\" VAlign=\"vaBottom\"",
         [](const View& v) {
             // memo() gives the memo-specific part of the view. HAlign and VAlign are read
             // independently from the same tag.
             EXPECT_EQ(v.memo()->hAlign, HAlign::Center);
             EXPECT_EQ(v.memo()->vAlign, VAlign::Bottom);
         }},
        {"StretchMode=\"smActualHeight\"",
         [](const View& v) { EXPECT_EQ(v.memo()->stretchMode, StretchMode::ActualHeight); }},
        {"DisplayFormat.Kind=\"fkBoolean\" DisplayFormat.FormatStr=\"Tidak,Ya\"",
         [](const View& v) {
             // A Boolean display format keeps FormatStr verbatim as a single string, comma
             // included.
             EXPECT_EQ(v.memo()->displayFormat.kind, engine::DisplayKind::Boolean);
             EXPECT_EQ(v.memo()->displayFormat.formatStr, "Tidak,Ya");
         }},
        {"ExpressionDelimiters=\"[\"", [](const View& v) { EXPECT_EQ(v.memo()->expressionClose, "]"); }},
        {"Font.Style=\"[fsBold,fsUnderline]\" ParentFont=\"False\"",
         [](const View& v) {
             // Font.Style uses the same bracketed set syntax as Frame.Typ, and sides left out of
             // the set stay false. In the next case a Font.Height of -16 gives size 12, that is
             // its magnitude times three quarters.
             EXPECT_TRUE(v.font.bold && v.font.underline);
             EXPECT_FALSE(v.font.italic);
         }},
        {"Font.Height=\"-16\" ParentFont=\"False\"",
         [](const View& v) { EXPECT_DOUBLE_EQ(v.font.size, 12); }},
        {"Highlight.Condition=\"  \"", [](const View& v) { EXPECT_TRUE(v.memo()->highlights.empty()); }},
        {"Highlight.Condition=\"Value &gt; 0\" Highlight.ApplyFont=\"False\" "
         "Highlight.Fill.BackColor=\"65280\"",
         [](const View& v) {
             // The single Highlight.* attributes make exactly one highlight, while the blank
             // condition in the case above makes none. The XML reader turns &gt; into >. Colour
             // 65280 is 0x00FF00, which is green.
             ASSERT_EQ(v.memo()->highlights.size(), 1u);
             EXPECT_EQ(v.memo()->highlights[0].condition, "Value > 0");
             EXPECT_FALSE(v.memo()->highlights[0].applyFont);
             EXPECT_EQ(v.memo()->highlights[0].fill.backColor, Color::rgb(0, 255, 0));
         }},
        {"OnBeforePrint=\"\" OnAfterData=\"Memo1AfterData\"",
         [](const View& v) {
             // An empty handler is not stored at all. event() finds names in any case, so
             // "onafterdata" finds OnAfterData.
             EXPECT_EQ(v.events.count("OnBeforePrint"), 0u);
             EXPECT_EQ(v.event("onafterdata"), "Memo1AfterData");
         }},
        {"FillType=\"ftGradient\" Fill.StartColor=\"255\" Fill.EndColor=\"16711680\" "
         "Fill.GradientStyle=\"gsVertical\"",
         [](const View& v) {
             // Decimal colours hold red in the low byte and blue in the high byte: 255 (0x0000FF)
             // is red and 16711680 (0xFF0000) is blue.
             EXPECT_EQ(v.fill.type, FillType::Gradient);
             EXPECT_EQ(v.fill.startColor, Color::rgb(255, 0, 0));
             EXPECT_EQ(v.fill.endColor, Color::rgb(0, 0, 255));
             EXPECT_EQ(v.fill.gradientStyle, GradientStyle::Vertical);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        ErrorSink errors;
        Report report;
        View view = loadMemo(c.attributes, errors, report);
        EXPECT_TRUE(errors.empty());
        c.check(view);
    }
}

TEST(ViewAttributes, HighlightsCollectionOfNewerFiles)
{
    // Newer files nest highlights as item elements under a Highlights element. The third item,
    // with an empty condition, is dropped, which leaves two.
    std::string text =
        "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"MasterData1\">"
        "<TfrxMemoView Name=\"Memo1\" Text=\"[x]\"><Highlights>"
        "<item Condition=\"Value &lt; 0\" Font.Color=\"255\"/><item Condition=\"Value = 0\" "
        "Visible=\"False\"/>"
        "<item Condition=\"\"/></Highlights></TfrxMemoView>"
        "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    ErrorSink errors;
    Report report = loadReportFromBytes(text, errors);
    EXPECT_TRUE(errors.empty());
    const Memo& memo = *report.findView("Memo1")->memo();
    ASSERT_EQ(memo.highlights.size(), 2u);
    // The escaped &lt; is decoded in this nested form too.
    EXPECT_EQ(memo.highlights[0].condition, "Value < 0");
    EXPECT_EQ(memo.highlights[0].font.color, Color::rgb(255, 0, 0));
    EXPECT_FALSE(memo.highlights[1].visible);
}

}  // namespace
}  // namespace pt::engine::model
