// Each fixture template shows one trait of real templates; the model must come out with
// the values the template holds and the defaults where it holds none.

#include "model_fixtures.h"

#include "engine/model/data_sources.h"

#include <gtest/gtest.h>

namespace pt::engine::model {
namespace {

using engine::Color;
using testing::bandNamed;
using testing::loadFixture;
using testing::memoNamed;
using testing::viewNamed;

// gtest builds a new fixture for each test, so every_class.fr3 is loaded again in SetUp before
// each one and errors holds only that load's lines.
class EveryClassTemplate : public ::testing::Test {
protected:
    void SetUp() override { report = loadFixture("every_class.fr3", errors); }
    ErrorSink errors;
    Report report;
};

// The streamed front() is evaluated only when the expectation fails, that is when errors is
// non-empty, so it never reads from an empty list.
TEST_F(EveryClassTemplate, LoadsWithoutErrors) { EXPECT_TRUE(errors.empty()) << errors.lines().front(); }

TEST_F(EveryClassTemplate, ReportOptionsScriptAndCollections)
{
    EXPECT_EQ(report.className, "TfrxReport");
    EXPECT_EQ(report.version, "6.9.3");
    EXPECT_EQ(report.scriptLanguage, "PascalScript");
    // scriptLines splits the script text into its lines and keeps each line's leading spaces.
    EXPECT_EQ(report.scriptLines(), (std::vector<std::string>{"begin", "  Memo1.Visible := True;", "end."}));
    EXPECT_FALSE(report.engineOptions.convertNulls);
    EXPECT_TRUE(report.engineOptions.ignoreDevByZero);
    EXPECT_TRUE(report.engineOptions.ignoreExprError);
    EXPECT_TRUE(report.engineOptions.doublePass);
    EXPECT_FALSE(report.engineOptions.printIfEmpty);
    EXPECT_EQ(report.event("onstartreport"), "StartIt");

    ASSERT_EQ(report.datasets.size(), 1u);
    EXPECT_EQ(report.datasets[0].dataSet, "ReportQuery1");
    EXPECT_EQ(report.datasets[0].dataSetName, "frxDsReport1");

    ASSERT_EQ(report.variables.size(), 2u);
    // Category entries sit in the variables list in template order and keep their names as
    // written, leading space included. findVariable skips them, so looking up the category's own
    // name returns null.
    EXPECT_TRUE(report.variables[0].isCategory);
    EXPECT_EQ(report.variables[0].name, " Umum");
    ASSERT_NE(report.findVariable("TAHUN"), nullptr);
    EXPECT_EQ(report.findVariable("TAHUN")->value, "2020");
    EXPECT_EQ(report.findVariable(" Umum"), nullptr);
}

TEST_F(EveryClassTemplate, PagesOfEveryKind)
{
    // Pages keep template order, so here the data page comes first and the dialog page last.
    ASSERT_EQ(report.pages.size(), 5u);
    const PageKind kinds[] = {PageKind::Data, PageKind::Report, PageKind::Report, PageKind::DotMatrix,
                              PageKind::Dialog};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(report.pages[i]->kind, kinds[i]) << i;

    const Page& page = *report.findPage("page1");
    EXPECT_EQ(page.paperSize, 9);
    EXPECT_DOUBLE_EQ(page.paperWidth, 297);
    EXPECT_DOUBLE_EQ(page.paperHeight, 210);
    EXPECT_DOUBLE_EQ(page.leftMargin, 15);
    EXPECT_DOUBLE_EQ(page.topMargin, 12);
    EXPECT_DOUBLE_EQ(page.rightMargin, 8);
    EXPECT_DOUBLE_EQ(page.bottomMargin, 7);
    EXPECT_EQ(page.orientation, Orientation::Landscape);
    EXPECT_EQ(page.columns, 2);
    EXPECT_DOUBLE_EQ(page.columnWidth, 130);
    // columnPositions holds one offset per column, alongside the column count and width.
    EXPECT_EQ(page.columnPositions, (std::vector<double>{0, 135.5}));
    EXPECT_TRUE(page.frame.left && page.frame.right && page.frame.top && page.frame.bottom);
    EXPECT_EQ(page.font.family, "Tahoma");
    EXPECT_DOUBLE_EQ(page.font.size, 12);
    EXPECT_TRUE(page.font.italic);
    EXPECT_EQ(page.font.color, Color::rgb(255, 0, 0));
    EXPECT_FALSE(page.titleBeforeHeader);
    EXPECT_TRUE(page.printOnPreviousPage);
    EXPECT_TRUE(page.resetPageNumbers);
    EXPECT_TRUE(page.endlessWidth);
    EXPECT_TRUE(page.endlessHeight);
    EXPECT_TRUE(page.mirrorMargins);
    EXPECT_EQ(page.event("OnBeforePrint"), "Page1OnBeforePrint");
    ASSERT_EQ(page.views.size(), 1u);
    EXPECT_EQ(page.views[0]->name, "FreeMemo");

    const Page& dialog = *report.findPage("Dialog1");
    EXPECT_EQ(dialog.caption, "Pilih");
    EXPECT_DOUBLE_EQ(dialog.width, 300);
    // The dialog page carries its own caption and width and reports itself as not printable.
    EXPECT_FALSE(dialog.printable());
}

TEST_F(EveryClassTemplate, AllBandKindsInTemplateOrder)
{
    // Bands stay in the order the template lists them rather than being grouped by kind, so the
    // page footer directly follows the page header and the overlay comes last.
    const Page& page = *report.findPage("Page1");
    const BandKind expected[] = {
        BandKind::ReportTitle,   BandKind::Child,        BandKind::PageHeader,    BandKind::PageFooter,
        BandKind::ColumnHeader,  BandKind::ColumnFooter, BandKind::Header,        BandKind::GroupHeader,
        BandKind::MasterData,    BandKind::DetailData,   BandKind::SubdetailData, BandKind::DataBand4,
        BandKind::DataBand5,     BandKind::DataBand6,    BandKind::GroupFooter,   BandKind::Footer,
        BandKind::ReportSummary, BandKind::Overlay,
    };
    ASSERT_EQ(page.bands.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(page.bands[i]->kind, expected[i]) << i;
}

TEST_F(EveryClassTemplate, BandProperties)
{
    // child holds the child band's name as a string; the title band's own views number ten.
    const Band& title = bandNamed(report, "ReportTitle1");
    EXPECT_DOUBLE_EQ(title.height, 30);
    EXPECT_DOUBLE_EQ(title.top, 10);
    EXPECT_DOUBLE_EQ(title.width, 1000);
    EXPECT_TRUE(title.stretched);
    EXPECT_TRUE(title.startNewPage);
    EXPECT_TRUE(title.allowSplit);
    EXPECT_TRUE(title.keepChild);
    EXPECT_TRUE(title.printChildIfInvisible);
    EXPECT_EQ(title.child, "Child1");
    EXPECT_EQ(title.outlineText, "outline");
    EXPECT_EQ(title.fill.backColor, Color::rgb(255, 255, 255));
    EXPECT_TRUE(title.frame.bottom);
    EXPECT_FALSE(title.frame.top);
    EXPECT_EQ(title.event("OnBeforePrint"), "TitleBefore");
    EXPECT_EQ(title.event("OnAfterPrint"), "TitleAfter");
    EXPECT_EQ(title.event("OnAfterCalcHeight"), "TitleCalc");
    EXPECT_EQ(title.views.size(), 10u);

    const Band& pageHeader = bandNamed(report, "PageHeader1");
    EXPECT_FALSE(pageHeader.printOnFirstPage);
    EXPECT_FALSE(pageHeader.printOnLastPage);
    EXPECT_TRUE(bandNamed(report, "ColumnHeader1").reprintOnNewPage);
    EXPECT_TRUE(bandNamed(report, "Header1").reprintOnNewPage);

    const Band& group = bandNamed(report, "GroupHeader1");
    EXPECT_EQ(group.condition, "frxDsReport1.\"unit\"");
    EXPECT_TRUE(group.keepTogether);
    EXPECT_TRUE(group.reprintOnNewPage);
    EXPECT_TRUE(group.startNewPage);
    EXPECT_TRUE(group.resetPageNumbers);

    const Band& master = bandNamed(report, "MasterData1");
    EXPECT_EQ(master.dataSet, "ReportQuery1");
    EXPECT_EQ(master.dataSetName, "frxDsReport1");
    EXPECT_EQ(master.rowCount, 0);
    EXPECT_EQ(master.filter, "<frxDsReport1.\"nilai\"> > 0");
    EXPECT_EQ(master.columns, 2);
    EXPECT_DOUBLE_EQ(master.columnWidth, 300);
    EXPECT_DOUBLE_EQ(master.columnGap, 10);
    EXPECT_TRUE(master.keepTogether && master.keepHeader && master.keepFooter);
    EXPECT_TRUE(master.printIfDetailEmpty);
    EXPECT_TRUE(master.footerAfterEach);
    EXPECT_EQ(bandNamed(report, "DetailData1").dataSetName, "frxDsReport2");
    EXPECT_EQ(bandNamed(report, "SubdetailData1").dataSetName, "frxDsReport3");
    EXPECT_EQ(bandNamed(report, "DataBand41").rowCount, 4);
    EXPECT_TRUE(bandNamed(report, "ReportSummary1").printAtBottom);
    EXPECT_TRUE(bandNamed(report, "Overlay1").printOnTop);
}

TEST_F(EveryClassTemplate, MemoCommonAndTextProperties)
{
    View& view = viewNamed(report, "Memo1");
    EXPECT_EQ(view.kind, ViewKind::Memo);
    EXPECT_DOUBLE_EQ(view.left, 1);
    EXPECT_DOUBLE_EQ(view.top, 2);
    EXPECT_DOUBLE_EQ(view.width, 300);
    EXPECT_DOUBLE_EQ(view.height, 20);
    EXPECT_EQ(view.align, Align::Width);
    EXPECT_FALSE(view.visible);
    EXPECT_FALSE(view.printable);
    EXPECT_EQ(view.shiftMode, ShiftMode::WhenOverlapped);
    EXPECT_EQ(view.fill.backColor, Color::rgb(0, 255, 0));
    EXPECT_TRUE(view.frame.left && view.frame.top && view.frame.right && view.frame.bottom);
    EXPECT_DOUBLE_EQ(view.frame.leftLine.width, 3);
    EXPECT_DOUBLE_EQ(view.frame.topLine.width, 2);
    EXPECT_EQ(view.frame.rightLine.color, Color::rgb(0, 0, 255));
    EXPECT_EQ(view.frame.bottomLine.style, engine::LineStyle::Dash);
    EXPECT_DOUBLE_EQ(view.frame.shadowWidth, 5);
    EXPECT_EQ(view.frame.shadowColor, Color::rgb(128, 128, 128));
    EXPECT_FALSE(view.parentFont);
    EXPECT_EQ(view.font.family, "Courier New");
    EXPECT_DOUBLE_EQ(view.font.size, 15);
    EXPECT_TRUE(view.font.bold);
    EXPECT_FALSE(view.font.italic);
    EXPECT_TRUE(view.font.underline);
    EXPECT_TRUE(view.font.strikeout);
    EXPECT_EQ(view.font.color, Color::rgb(128, 0, 0));
    EXPECT_EQ(view.font.charset, 204);
    EXPECT_EQ(view.dataSet, "ReportQuery1");
    EXPECT_EQ(view.dataSetName, "frxDsReport1");
    EXPECT_EQ(view.dataField, "nama");
    EXPECT_EQ(view.tagStr, "tag");
    EXPECT_EQ(view.groupIndex, 3);
    EXPECT_EQ(view.event("OnBeforePrint"), "Memo1OnBeforePrint");
    // attribute() returns the raw text stored under a dotted property name, here "5", next to the
    // parsed shadowWidth of 5.
    ASSERT_NE(view.attribute("frame.shadowwidth"), nullptr);
    EXPECT_EQ(*view.attribute("frame.shadowwidth"), "5");

    const Memo& memo = *view.memo();
    EXPECT_EQ(memo.text, "[<frxDsReport1.\"nilai\">]");
    // displayFormat and the formats list are separate: the first is Numeric while the list holds a
    // Text entry and a DateTime entry.
    EXPECT_EQ(memo.displayFormat.kind, engine::DisplayKind::Numeric);
    EXPECT_EQ(memo.displayFormat.formatStr, "%2.2n");
    EXPECT_EQ(memo.displayFormat.decimalSeparator, ",");
    EXPECT_EQ(memo.displayFormat.thousandSeparator, ".");
    ASSERT_EQ(memo.formats.size(), 2u);
    EXPECT_EQ(memo.formats[0].kind, engine::DisplayKind::Text);
    EXPECT_EQ(memo.formats[1].kind, engine::DisplayKind::DateTime);
    EXPECT_EQ(memo.formats[1].formatStr, "dd.mm.yyyy");
    // The custom expression delimiters are kept even though allowExpressions is false.
    EXPECT_EQ(memo.expressionOpen, "<%");
    EXPECT_EQ(memo.expressionClose, "%>");
    EXPECT_FALSE(memo.allowExpressions);
    EXPECT_EQ(memo.hAlign, HAlign::Justify);
    EXPECT_EQ(memo.vAlign, VAlign::Center);
    EXPECT_FALSE(memo.wordWrap);
    EXPECT_TRUE(memo.wordBreak);
    EXPECT_TRUE(memo.autoWidth);
    EXPECT_EQ(memo.stretchMode, StretchMode::MaxHeight);
    EXPECT_DOUBLE_EQ(memo.gapX, 4);
    EXPECT_DOUBLE_EQ(memo.gapY, 5);
    EXPECT_DOUBLE_EQ(memo.lineSpacing, 6);
    EXPECT_DOUBLE_EQ(memo.charSpacing, 1);
    EXPECT_DOUBLE_EQ(memo.paragraphGap, 7);
    EXPECT_DOUBLE_EQ(memo.rotation, 90);
    EXPECT_FALSE(memo.clipped);
    EXPECT_TRUE(memo.underlines);
    EXPECT_TRUE(memo.hideZeros);
    EXPECT_TRUE(memo.suppressRepeated);
    EXPECT_TRUE(memo.allowHTMLTags);
    ASSERT_EQ(memo.highlights.size(), 1u);
    // A highlight carries its own font and fill, read together with its condition.
    const Highlight& highlight = memo.highlights[0];
    EXPECT_EQ(highlight.condition, "Value < 0");
    EXPECT_EQ(highlight.font.family, "Arial");
    EXPECT_DOUBLE_EQ(highlight.font.size, 9.75);
    EXPECT_TRUE(highlight.font.bold);
    EXPECT_EQ(highlight.font.color, Color::rgb(255, 0, 0));
    EXPECT_EQ(highlight.fill.backColor, Color::rgb(255, 255, 0));

    EXPECT_EQ(viewNamed(report, "SysMemo1").kind, ViewKind::SysMemo);
    // A system memo has its own kind but still holds a Memo, so memoNamed reaches its text.
    EXPECT_EQ(memoNamed(report, "SysMemo1").text, "[SUM(<frxDsReport1.\"nilai\">,MasterData1)]");
}

TEST_F(EveryClassTemplate, PicturesFromPropertyData)
{
    View& first = viewNamed(report, "Picture1");
    const Picture& png = first.as<Picture>();
    EXPECT_EQ(png.format, PictureFormat::Png);
    EXPECT_EQ(png.graphicClass, "TPngImage");
    // At least 12 bytes are required first, so the signature and IEND slices below stay inside the
    // string.
    ASSERT_GE(png.bytes.size(), 12u);
    EXPECT_EQ(png.bytes.substr(0, 4), "\x89PNG");
    EXPECT_EQ(png.bytes.substr(png.bytes.size() - 8, 4), "IEND");  // the whole file, nothing more
    EXPECT_TRUE(png.center);
    EXPECT_FALSE(png.keepAspectRatio);
    EXPECT_FALSE(png.stretched);
    EXPECT_TRUE(png.autoSize);
    EXPECT_TRUE(png.transparent);
    EXPECT_EQ(png.transparentColor, Color::rgb(255, 255, 255));

    View& second = viewNamed(report, "Picture2");
    const Picture& bmp = second.as<Picture>();
    EXPECT_EQ(bmp.format, PictureFormat::Bmp);
    EXPECT_EQ(bmp.graphicClass, "TBitmap");
    // The bitmap's own 4-byte size is not part of the image.
    EXPECT_EQ(bmp.bytes.size(), 58u);
    EXPECT_EQ(bmp.bytes.substr(0, 2), "BM");
    EXPECT_EQ(second.dataField, "logo");
}

TEST_F(EveryClassTemplate, LineShapeSubreportCheckBoxAndBarcodes)
{
    // For a line view, the stroke width and colour are read through the frame's left line.
    View& lineView = viewNamed(report, "Line1");
    const Line& line = lineView.as<Line>();
    EXPECT_TRUE(line.diagonal);
    EXPECT_TRUE(line.arrowStart && line.arrowEnd && line.arrowSolid);
    EXPECT_DOUBLE_EQ(line.arrowWidth, 6);
    EXPECT_DOUBLE_EQ(line.arrowLength, 21);
    EXPECT_DOUBLE_EQ(lineView.frame.leftLine.width, 2.5);
    EXPECT_EQ(lineView.frame.leftLine.color, Color::rgb(255, 0, 0));

    View& shapeView = viewNamed(report, "Shape1");
    EXPECT_EQ(shapeView.as<Shape>().shape, engine::ShapeKind::RoundRectangle);
    EXPECT_DOUBLE_EQ(shapeView.as<Shape>().curve, 3);
    EXPECT_EQ(shapeView.fill.backColor, Color::rgb(192, 192, 192));

    const Subreport& subreport = viewNamed(report, "Subreport1").as<Subreport>();
    EXPECT_EQ(subreport.page, "Page2");
    EXPECT_TRUE(subreport.printOnParent);

    const CheckBox& box = viewNamed(report, "CheckBox1").as<CheckBox>();
    EXPECT_FALSE(box.checked);
    EXPECT_EQ(box.expression, "<frxDsReport1.\"aktif\"> = 1");
    EXPECT_EQ(box.checkStyle, engine::CheckStyle::Plus);
    EXPECT_EQ(box.uncheckStyle, UncheckStyle::Cross);
    EXPECT_EQ(box.checkColor, Color::rgb(0, 128, 0));

    const Barcode& code = viewNamed(report, "BarCode1").as<Barcode>();
    EXPECT_EQ(code.barType, "bcCode128");
    EXPECT_EQ(code.expression, "<frxDsReport1.\"kode\">");
    EXPECT_EQ(code.text, "123");
    EXPECT_DOUBLE_EQ(code.rotation, 90);
    EXPECT_DOUBLE_EQ(code.zoom, 1.5);
    EXPECT_FALSE(code.showText);
    EXPECT_TRUE(code.calcCheckSum);
    EXPECT_DOUBLE_EQ(code.wideBarRatio, 3);
    EXPECT_EQ(code.colorBar, Color::rgb(255, 0, 0));
    EXPECT_EQ(code.hAlign, HAlign::Center);

    const Barcode2D& qr = viewNamed(report, "Barcode2D1").as<Barcode2D>();
    EXPECT_EQ(qr.barType, "bcCodeQR");
    EXPECT_EQ(qr.text, "https://example.org");
    EXPECT_DOUBLE_EQ(qr.rotation, 180);
    EXPECT_DOUBLE_EQ(qr.zoom, 2);
    EXPECT_TRUE(qr.showText);
    // count with "errorlevels" and at with "ErrorLevels" both reach the entry, so the properties
    // map matches keys without regard to letter case.
    ASSERT_EQ(qr.properties.count("errorlevels"), 1u);
    EXPECT_EQ(qr.properties.at("ErrorLevels"), "ecH");
}

TEST_F(EveryClassTemplate, DotMatrixObjects)
{
    // Dot-matrix memos get a kind of their own but still expose memo fields; the dot-matrix line
    // still holds a Line.
    View& memoView = viewNamed(report, "DMPMemo1");
    EXPECT_EQ(memoView.kind, ViewKind::DmpMemo);
    EXPECT_EQ(memoView.memo()->dmpFontStyle, 3);
    EXPECT_FALSE(memoView.memo()->truncOutboundText);
    View& lineView = viewNamed(report, "DMPLine1");
    EXPECT_EQ(lineView.kind, ViewKind::DmpLine);
    EXPECT_TRUE(lineView.is<Line>());
}

TEST(DefaultsTemplate, AbsentPropertiesTakeTheirDefaults)
{
    ErrorSink errors;
    Report report = loadFixture("defaults.fr3", errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(report.engineOptions.convertNulls);
    EXPECT_TRUE(report.engineOptions.printIfEmpty);
    EXPECT_FALSE(report.engineOptions.doublePass);
    EXPECT_EQ(report.scriptLanguage, "PascalScript");
    EXPECT_TRUE(report.scriptLines().empty());

    const Page& page = *report.pages.at(0);
    EXPECT_DOUBLE_EQ(page.paperWidth, 210);
    EXPECT_DOUBLE_EQ(page.paperHeight, 297);
    EXPECT_DOUBLE_EQ(page.leftMargin, 10);
    EXPECT_EQ(page.orientation, Orientation::Portrait);
    EXPECT_TRUE(page.titleBeforeHeader);

    View& memoView = viewNamed(report, "Memo1");
    EXPECT_TRUE(memoView.visible);
    EXPECT_TRUE(memoView.printable);
    EXPECT_TRUE(memoView.parentFont);
    EXPECT_EQ(memoView.font.family, "Arial");
    EXPECT_DOUBLE_EQ(memoView.font.size, 10);
    // An unset fill is the none colour rather than white, and an unset frame has no side drawn.
    EXPECT_TRUE(memoView.fill.backColor.isNone());
    EXPECT_FALSE(memoView.frame.any());
    EXPECT_EQ(memoView.align, Align::None);
    EXPECT_EQ(memoView.shiftMode, ShiftMode::Always);
    const Memo& memo = *memoView.memo();
    EXPECT_TRUE(memo.text.empty());
    EXPECT_TRUE(memo.allowExpressions);
    EXPECT_EQ(memo.expressionOpen, "[");
    EXPECT_EQ(memo.expressionClose, "]");
    EXPECT_TRUE(memo.wordWrap);
    EXPECT_TRUE(memo.clipped);
    EXPECT_DOUBLE_EQ(memo.gapX, 2);
    EXPECT_DOUBLE_EQ(memo.gapY, 2);
    EXPECT_DOUBLE_EQ(memo.lineSpacing, 2);
    EXPECT_EQ(memo.hAlign, HAlign::Left);
    EXPECT_EQ(memo.vAlign, VAlign::Top);
    EXPECT_EQ(memo.stretchMode, StretchMode::DontStretch);
    EXPECT_EQ(memo.displayFormat.kind, engine::DisplayKind::Text);
    EXPECT_TRUE(memo.highlights.empty());

    const Picture& picture = viewNamed(report, "Picture1").as<Picture>();
    EXPECT_EQ(picture.format, PictureFormat::None);
    EXPECT_TRUE(picture.keepAspectRatio);
    EXPECT_TRUE(picture.stretched);
    EXPECT_EQ(viewNamed(report, "Shape1").as<Shape>().shape, engine::ShapeKind::Rectangle);
    EXPECT_TRUE(viewNamed(report, "CheckBox1").as<CheckBox>().checked);
    const Barcode& code = viewNamed(report, "BarCode1").as<Barcode>();
    EXPECT_DOUBLE_EQ(code.zoom, 1);
    EXPECT_TRUE(code.showText);

    const Band& header = bandNamed(report, "PageHeader1");
    EXPECT_TRUE(header.printOnFirstPage);
    EXPECT_TRUE(header.printOnLastPage);
    EXPECT_TRUE(header.visible);
    EXPECT_FALSE(bandNamed(report, "GroupHeader1").keepTogether);
}

TEST(FontsTemplate, ParentFontsStylesAndColours)
{
    ErrorSink errors;
    Report report = loadFixture("fonts.fr3", errors);
    EXPECT_TRUE(errors.empty());
    struct Case {
        const char* view;
        const char* family;
        double size;
        bool parentFont;
        Color color;
    };
    // Rows with parentFont true come out with the same family, size and colour, those of their
    // container. Rows with parentFont false keep the font attributes they set.
    const Case cases[] = {
        {"Inherits", "Calibri", 11.25, true, Color::rgb(255, 0, 0)},
        {"Explicit", "Arial Narrow", 8.25, false, Color::rgb(0, 0, 255)},
        {"ImpliedOwn", "Courier New", 9.75, false, Color::rgb(0, 0, 0)},
        {"ParentWins", "Calibri", 11.25, true, Color::rgb(255, 0, 0)},
        // Only the font attributes written change: the colour stays the band's.
        {"NewerSize", "Arial", 11.5, false, Color::rgb(255, 0, 0)},
        {"Styled", "Verdana", 15.75, false, Color::rgb(0, 0, 128)},
        {"FromPage", "Times New Roman", 9, true, Color::rgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        View& view = viewNamed(report, c.view);
        EXPECT_EQ(view.font.family, c.family);
        EXPECT_DOUBLE_EQ(view.font.size, c.size);
        EXPECT_EQ(view.parentFont, c.parentFont);
        EXPECT_EQ(view.font.color, c.color);
    }
    EXPECT_TRUE(viewNamed(report, "Explicit").font.italic);
    View& styled = viewNamed(report, "Styled");
    EXPECT_TRUE(styled.font.bold);
    EXPECT_EQ(styled.fill.backColor, Color::rgb(240, 240, 240));
    EXPECT_TRUE(styled.frame.left && styled.frame.bottom);

    View& system = viewNamed(report, "SystemColors");
    EXPECT_EQ(system.font.color, Color::rgb(0, 0, 0));            // clWindowText
    EXPECT_EQ(system.fill.backColor, Color::rgb(240, 240, 240));  // clBtnFace
    EXPECT_EQ(system.frame.leftLine.color, Color::rgb(0, 0, 0));  // clDefault for a line
    EXPECT_TRUE(viewNamed(report, "NoneColor").fill.backColor.isNone());
}

TEST(AnsiTemplate, ValuesInACodePageDecodeToTheirLetters)
{
    ErrorSink errors;
    Report report = loadFixture("ansi_in_utf8.fr3", errors);
    EXPECT_TRUE(errors.empty());
    // Each memo must come out as the listed UTF-8 text. The CR LF in one entry survives the
    // conversion, and the entry already in UTF-8, with its en dash, must pass through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"Russian204", "Итого по бюджету"},     {"RussianDefault", "Итого по бюджету\r\nВсего"},
        {"Turkish", "Şubat ayı gücü"},          {"Western", "Relatório Cálculo"},
        {"Utf8", "Ringkasan anggaran – tahun"},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(memoNamed(report, name).text, text) << name;
}

TEST(DecimalsTemplate, CommaAndDotGiveTheSameNumbers)
{
    ErrorSink errors;
    Report report = loadFixture("decimals.fr3", errors);
    EXPECT_TRUE(errors.empty());
    const Page& page = *report.pages.at(0);
    EXPECT_DOUBLE_EQ(page.paperWidth, 215.9);
    EXPECT_DOUBLE_EQ(page.paperHeight, 279.4);
    EXPECT_DOUBLE_EQ(page.leftMargin, 12.7);
    EXPECT_DOUBLE_EQ(page.rightMargin, 12.7);
    EXPECT_DOUBLE_EQ(page.topMargin, 5.5);
    EXPECT_DOUBLE_EQ(page.bottomMargin, 5.5);
    const Band& band = bandNamed(report, "MasterData1");
    EXPECT_DOUBLE_EQ(band.height, 18.89765);
    EXPECT_DOUBLE_EQ(band.top, 100.5);
    EXPECT_DOUBLE_EQ(band.width, 718.1107);
    // The two views hold the same numbers, one written with commas and one with dots, and both
    // must load to equal doubles.
    for (const char* name : {"Comma", "Dot"}) {
        SCOPED_TRACE(name);
        View& view = viewNamed(report, name);
        EXPECT_DOUBLE_EQ(view.left, 10.5);
        EXPECT_DOUBLE_EQ(view.top, 1.25);
        EXPECT_DOUBLE_EQ(view.width, 94.48825);
        EXPECT_DOUBLE_EQ(view.memo()->gapX, 3.5);
        EXPECT_DOUBLE_EQ(view.memo()->lineSpacing, 1.5);
        EXPECT_DOUBLE_EQ(view.frame.topLine.width, 0.5);
    }
    // Values that are no numbers leave the default.
    View& broken = viewNamed(report, "Broken");
    // Left, top and width fall back to 0, while height ends up as 18.
    EXPECT_DOUBLE_EQ(broken.left, 0);
    EXPECT_DOUBLE_EQ(broken.top, 0);
    EXPECT_DOUBLE_EQ(broken.width, 0);
    EXPECT_DOUBLE_EQ(broken.height, 18);
}

// Class and attribute names written in unusual letter case must still be recognised: no error is
// reported, the band and memo get their kinds, and their properties are read.
TEST(LetterCaseTemplate, ClassAndAttributeNamesInAnyCase)
{
    ErrorSink errors;
    Report report = loadFixture("letter_case.fr3", errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(report.version, "3.15");
    // scriptText holds the whole script as one string, with CR LF between its lines.
    EXPECT_EQ(report.scriptText, "begin\r\nend.");
    EXPECT_TRUE(report.engineOptions.doublePass);
    ASSERT_EQ(report.pages.size(), 1u);
    EXPECT_EQ(report.pages[0]->orientation, Orientation::Landscape);
    const Band& band = bandNamed(report, "MASTERDATA1");
    EXPECT_EQ(band.kind, BandKind::MasterData);
    EXPECT_EQ(band.dataSetName, "frxDsReport1");
    View& view = viewNamed(report, "memo1");
    EXPECT_EQ(view.kind, ViewKind::Memo);
    EXPECT_DOUBLE_EQ(view.height, 4);
    EXPECT_EQ(view.memo()->text, "[frxDsReport1.\"nama\"]");
    EXPECT_EQ(view.memo()->hAlign, HAlign::Right);
    EXPECT_FALSE(view.memo()->wordWrap);
    EXPECT_TRUE(view.font.bold && view.font.italic);
}

TEST(TextFormsTemplate, EveryTextAttributeForm)
{
    ErrorSink errors;
    Report report = loadFixture("text_forms.fr3", errors);
    EXPECT_TRUE(errors.empty());
    // Each memo writes its text in a different attribute form, and each must decode to the listed
    // text; the Empty memo gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"ByText", "Line one\r\nLine two"},
        {"ByMemoText", "Old form <b> \"q\" & more"},
        {"ByUtf8W", "Wide форма"},
        {"ByUtf8", "UTF-8 bentuk"},
        {"Empty", ""},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(memoNamed(report, name).text, text) << name;
}

// The datasets, variables and styles of these templates are read from hex property data.
TEST(PropertyDataTemplates, CollectionsFromTheHexStream)
{
    ErrorSink errors;
    Report lists = loadFixture("propdata_collections.fr3", errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(lists.datasets.size(), 2u);
    EXPECT_EQ(lists.datasets[0].dataSet, "ReportQuery1");
    EXPECT_EQ(lists.datasets[0].dataSetName, "frxDsReport1");
    // Dataset names keep the letter case written in the data.
    EXPECT_EQ(lists.datasets[1].dataSetName, "FRXDSREPORT2");
    ASSERT_EQ(lists.variables.size(), 3u);
    EXPECT_TRUE(lists.variables[0].isCategory);
    EXPECT_EQ(lists.findVariable("judul")->value, "'Отчёт'");  // ANSI bytes inside the stream
    EXPECT_EQ(lists.findVariable("tahun")->value, "1999");
    ASSERT_EQ(lists.styles.size(), 1u);
    EXPECT_EQ(lists.styles[0].font.family, "Tahoma");
    EXPECT_TRUE(lists.styles[0].font.bold);
    // The Styled view ends up with the style's font family, Tahoma, and a red fill.
    View& styled = viewNamed(lists, "Styled");
    EXPECT_EQ(styled.font.family, "Tahoma");
    EXPECT_EQ(styled.fill.backColor, Color::rgb(255, 0, 0));

    Report items = loadFixture("propdata_collection_items.fr3", errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(items.datasets.size(), 1u);
    EXPECT_EQ(items.datasets[0].dataSet, "Form1.frxDsReport3");
    EXPECT_EQ(items.datasets[0].dataSetName, "frxDsReport3");
    ASSERT_NE(items.findVariable("kota"), nullptr);
    EXPECT_EQ(items.findVariable("kota")->value, "'Jakarta'");
    ASSERT_EQ(items.styles.size(), 1u);
    const Style& style = items.styles[0];
    EXPECT_EQ(style.name, "Miring");
    EXPECT_TRUE(style.font.bold && style.font.italic);
    EXPECT_DOUBLE_EQ(style.font.size, 12);
    EXPECT_TRUE(style.frame.left && style.frame.bottom);
    EXPECT_DOUBLE_EQ(style.frame.topLine.width, 1.5);
}

TEST(UnknownClassesTemplate, EachIsOneLoadErrorAndTheRestLoads)
{
    ErrorSink errors;
    Report report = loadFixture("unknown_classes.fr3", errors);
    // Each unknown class gives exactly one line, in template order, and loading goes on with the
    // elements after it.
    EXPECT_EQ(errors.lines(), (std::vector<std::string>{
                                  "Cannot find class TfrxADOQuery",
                                  "Cannot find class TfrxRichView",
                                  "Cannot find class TfrxChartView",
                                  "Cannot find class TfrxDBCrossView",
                                  "Cannot find class TfrxButtonControl",
                                  "Cannot find class TfrxEditControl",
                              }));
    ASSERT_EQ(report.pages.size(), 3u);
    const Band& band = bandNamed(report, "MasterData1");
    // Only the two known views remain on the band, still in their original order.
    ASSERT_EQ(band.views.size(), 2u);
    EXPECT_EQ(band.views[0]->name, "Before");
    EXPECT_EQ(band.views[1]->name, "After");
    // An unknown property of a known class is kept as a raw attribute and found under either
    // casing.
    ASSERT_NE(band.views[1]->attribute("UnknownProperty"), nullptr);
    EXPECT_EQ(*band.views[1]->attribute("unknownproperty"), "x");
}

TEST(InheritedTemplate, ParentLoadedAndOverridesApplied)
{
    // The parent's version and dataset come through, while the child's overrides change band
    // heights, memo texts and a row count. A memo the child adds joins the header, which makes
    // three views.
    ErrorSink errors;
    Report report = loadFixture("inherited_child.fr3", errors);
    EXPECT_TRUE(errors.empty()) << errors.lines().front();
    EXPECT_EQ(report.version, "6.9.3");
    ASSERT_EQ(report.datasets.size(), 1u);
    EXPECT_EQ(report.datasets[0].dataSetName, "frxDsReport1");
    ASSERT_EQ(report.pages.size(), 1u);
    const Band& header = bandNamed(report, "PageHeader1");
    EXPECT_DOUBLE_EQ(header.height, 40);
    ASSERT_EQ(header.views.size(), 3u);
    EXPECT_EQ(memoNamed(report, "Title").text, "Child title");
    EXPECT_EQ(memoNamed(report, "Company").text, "PT Contoh");
    EXPECT_EQ(memoNamed(report, "Added").text, "added by the child");
    EXPECT_EQ(bandNamed(report, "MasterData1").rowCount, 2);
    EXPECT_DOUBLE_EQ(bandNamed(report, "ReportSummary1").height, 25);
}

TEST(InheritedTemplate, MissingParentIsALoadError)
{
    ErrorSink errors;
    Report report = loadFixture("inherited_missing_parent.fr3", errors);
    // A parent that cannot be loaded gives one error quoting its name as written, and the report
    // is left with no pages.
    EXPECT_EQ(errors.lines(),
              (std::vector<std::string>{"Cannot load the parent report \"no_such_parent.fr3\""}));
    EXPECT_TRUE(report.pages.empty());
}

class BudgetTemplate : public ::testing::Test {
protected:
    void SetUp() override { report = loadFixture("budget_report.fr3", errors); }
    ErrorSink errors;
    Report report;
};

TEST_F(BudgetTemplate, LoadsTheReportAsDesigned)
{
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(report.engineOptions.doublePass);
    EXPECT_EQ(report.scriptLines().size(), 11u);
    ASSERT_EQ(report.datasets.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(report.datasets[i].dataSetName, "frxDsReport" + std::to_string(i + 1));

    const Page& page = *report.findPage("Page1");
    // A paper size of 256 comes with a paper width of 330.
    EXPECT_EQ(page.paperSize, 256);
    EXPECT_DOUBLE_EQ(page.paperWidth, 330);
    EXPECT_EQ(page.orientation, Orientation::Landscape);
    EXPECT_EQ(page.bands.size(), 7u);

    View& head = viewNamed(report, "HeadKode");
    EXPECT_TRUE(head.font.bold);
    EXPECT_DOUBLE_EQ(head.font.size, 9.75);
    EXPECT_EQ(head.fill.backColor, Color::rgb(0xD8, 0xD8, 0xD8));

    EXPECT_EQ(bandNamed(report, "GroupHeader1").condition, "frxDsReport1.\"kode_program\"");
    EXPECT_EQ(bandNamed(report, "MasterData1").event("OnBeforePrint"), "MasterData1OnBeforePrint");

    const Memo& amount = memoNamed(report, "MemoPagu");
    EXPECT_EQ(amount.displayFormat.kind, engine::DisplayKind::Numeric);
    EXPECT_EQ(amount.displayFormat.formatStr, "%2.2n");
    EXPECT_TRUE(amount.hideZeros);
    EXPECT_EQ(amount.hAlign, HAlign::Right);
    ASSERT_EQ(amount.highlights.size(), 1u);
    EXPECT_EQ(amount.highlights[0].font.color, Color::rgb(255, 0, 0));
    EXPECT_EQ(memoNamed(report, "MemoHalaman").formats.size(), 2u);
    EXPECT_EQ(memoNamed(report, "Penandatangan").text, "Kepala SKPD\r\n[frxDsReport3.\"nama_pejabat\"]");
    // Page font Arial 9 pt reaches memos that keep their parent's font.
    EXPECT_DOUBLE_EQ(viewNamed(report, "MemoKode").font.size, 9);
}

TEST_F(BudgetTemplate, TheRunsYearReplacesTheTemplatesOwn)
{
    // setVariable matches the existing TAHUN entry regardless of letter case and replaces its
    // value in place. The count stays 3, and the entry stays at index 1 with its original name.
    setVariable(report, "tahun", "2021");
    ASSERT_EQ(report.variables.size(), 3u);
    EXPECT_EQ(report.variables[1].name, "TAHUN");
    EXPECT_EQ(report.variables[1].value, "2021");
}

TEST_F(BudgetTemplate, EveryListedDatasetMustResolve)
{
    // An empty dataset shared by all three names is enough for the check to pass.
    MemoryDataset empty({}, RowStore());
    std::vector<DataSource> all = {
        {"FRXDSREPORT1", &empty}, {"frxdsreport2", &empty}, {"frxDsReport3", &empty}};
    ErrorSink prepare;
    EXPECT_TRUE(checkReportDatasets(report, all, prepare));
    EXPECT_TRUE(prepare.empty());

    std::vector<DataSource> two(all.begin(), all.begin() + 2);
    // Each missing dataset gives a line naming it as the report spells it. prepare was still empty
    // after the first call, so it holds only this line.
    EXPECT_FALSE(checkReportDatasets(report, two, prepare));
    EXPECT_EQ(prepare.lines(), (std::vector<std::string>{"Dataset \"frxDsReport3\" does not exist"}));
}

}  // namespace
}  // namespace pt::engine::model
