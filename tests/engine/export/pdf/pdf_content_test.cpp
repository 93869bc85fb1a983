// The content stream writer: graphics state written only when it changes, text objects
// shared by consecutive text within valid marked-content nesting, and the page painter
// leaving out clips and state saves that change nothing.

#include "engine/export/pdf/pdf_content.h"
#include "engine/export/pdf/pdf_page_painter.h"
#include "report_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include "support/missing_tool.h"

using namespace pt::engine;
using namespace pt::engine::pdf;
using namespace pt::engine::testing;

namespace {

// Counts matches that may overlap, since the search resumes one byte past each hit: "aa" occurs
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

const Color kBlack = Color::rgb(0, 0, 0);
// 216 appears in the expected operators as 216/255, rounded to .8471.
const Color kGrey = Color::rgb(216, 216, 216);

TEST(PdfContent, StateOperatorsAreWrittenOnlyWhenTheyChange)
{
    // Captureless lambdas convert to the plain function pointer in draw. They can still use kBlack
    // and kGrey because namespace-scope constants need no capture.
    struct Case {
        const char* what;
        void (*draw)(Content&);
        const char* expected;
    } cases[] = {
        {"same fill twice",
         [](Content& c) {
             c.fillColor(kGrey);
             c.fillColor(kGrey);
         },
         ".8471 .8471 .8471 rg\n"},
        {"fill then stroke of one colour",
         [](Content& c) {
             // Fill and stroke colours are tracked apart. The second black fill is dropped because
             // the fill was already black, not because the stroke is.
             c.fillColor(kBlack);
             c.strokeColor(kBlack);
             c.fillColor(kBlack);
         },
         "0 0 0 rg\n0 0 0 RG\n"},
        {"fill changes back",
         [](Content& c) {
             c.fillColor(kBlack);
             c.fillColor(kGrey);
             c.fillColor(kBlack);
         },
         "0 0 0 rg\n.8471 .8471 .8471 rg\n0 0 0 rg\n"},
        {"width, dash and cap of equal strokes",
         [](Content& c) {
             // The first pen writes colour, width, an empty dash, projecting cap 2 and miter join
             // 0. The equal second pen writes nothing.
             c.pen(penFor({1, kBlack, LineStyle::Solid}));
             c.pen(penFor({1, kBlack, LineStyle::Solid}));
         },
         "0 0 0 RG\n1 w\n[] 0 d\n2 J\n0 j\n"},
        {"a dashed stroke changes dash and cap only",
         [](Content& c) {
             c.pen(penFor({1, kBlack, LineStyle::Solid}));
             // The dashed pen differs only in the dash array [4 2] and butt cap 0, so colour,
             // width and join are not repeated.
             c.pen(penFor({1, kBlack, LineStyle::Dash}));
         },
         "0 0 0 RG\n1 w\n[] 0 d\n2 J\n0 j\n[4 2] 0 d\n0 J\n"},
        {"font and render mode",
         [](Content& c) {
             c.font("F1", 12);
             c.textRender(0);
             c.font("F1", 12);
             c.textRender(0);
             c.font("F2", 12);
         },
         "/F1 12 Tf\n0 Tr\n/F2 12 Tf\n"},
        {"a restore brings back what was set before the save",
         [](Content& c) {
             // The writer keeps the known state for each q. After Q the fill is known to be black
             // again, so only the change to grey is written.
             c.fillColor(kBlack);
             c.save();
             c.fillColor(kGrey);
             c.restore();
             c.fillColor(kBlack);  // the restored state is black already
             c.fillColor(kGrey);   // and grey must be set again
         },
         "0 0 0 rg\nq\n.8471 .8471 .8471 rg\nQ\n.8471 .8471 .8471 rg\n"},
        {"a state set inside a save is unknown after the restore",
         [](Content& c) {
             // Nothing was known before the save, so after Q the width is unknown again and "2 w"
             // is written a second time.
             c.save();
             c.lineWidth(2);
             c.restore();
             c.lineWidth(2);
         },
         "q\n2 w\nQ\n2 w\n"},
    };
    for (const auto& c : cases) {
        // A fresh Content per case, so no known state carries from one case into the next.
        Content content;
        c.draw(content);
        EXPECT_EQ(content.bytes(), c.expected) << c.what;
    }
}

// The two tagged text blocks share one BT..ET. ET is written before the artifact's BMC because a
// path may not appear inside a text object.
TEST(PdfContent, TextObjectsSpanConsecutiveTextAndCloseBeforePaths)
{
    Content c;
    c.beginTagged("P", 0, true);
    c.text("[<0001>] TJ\n");
    c.endMarked();
    c.beginTagged("P", 1, true);
    c.text("[<0002>] TJ\n");
    c.endMarked();
    c.beginArtifact();
    c.rect({0, 0, 1, 1});
    c.fill();
    c.endMarked();
    EXPECT_EQ(c.bytes(),
              "BT\n/P << /MCID 0 >> BDC\n[<0001>] TJ\nEMC\n/P << /MCID 1 >> BDC\n[<0002>] TJ\nEMC\n"
              "ET\n/Artifact BMC\n0 0 1 1 re\nf\nEMC\n");
}

TEST(PdfContent, TextBegunInsideMarkedContentEndsInsideIt)
{
    Content c;
    c.beginTagged("Figure", 0);
    c.rect({0, 0, 1, 1});
    c.fill();
    // The BT opened inside the Figure block is closed before its EMC. The text after it opens its
    // own text object.
    c.text("[<0001>] TJ\n");
    c.endMarked();
    c.text("[<0002>] TJ\n");
    EXPECT_EQ(c.bytes(),
              "/Figure << /MCID 0 >> BDC\n0 0 1 1 re\nf\nBT\n[<0001>] TJ\nET\nEMC\nBT\n[<0002>] TJ\nET\n");

    // A span opened inside a text object may not be cut by a path.
    Content broken;
    broken.beginSpan("<< /ActualText (x) >>");
    broken.text("[<0001>] TJ\n");
    // The path would have to close the text object and cut the open span, so the writer throws
    // instead of writing bad nesting.
    EXPECT_THROW(broken.rect({0, 0, 1, 1}), std::logic_error);
    Content unbalanced;
    // endMarked and restore with nothing open throw rather than write an unmatched EMC or Q.
    EXPECT_THROW(unbalanced.endMarked(), std::logic_error);
    EXPECT_THROW(unbalanced.restore(), std::logic_error);
}

TEST(PdfContent, OnlyEqualArtifactsThatTouchAreJoined)
{
    struct Case {
        const char* what;
        void (*draw)(Content&);
        const char* expected;
    } cases[] = {
        {"two artifacts in a row",
         [](Content& c) {
             // Two plain artifacts in a row merge: the first EMC and the second BMC are dropped,
             // so both n operators share one block.
             c.beginArtifact();
             c.endPath();
             c.endMarked();
             c.beginArtifact();
             c.endPath();
             c.endMarked();
         },
         "/Artifact BMC\nn\nn\nEMC\n"},
        {"an artifact and a watermark",
         [](Content& c) {
             c.beginArtifact();
             c.endPath();
             c.endMarked();
             // A watermark artifact carries a property list, so it is not equal to a plain
             // artifact and stays apart.
             c.beginWatermarkArtifact();
             c.endPath();
             c.endMarked();
         },
         "/Artifact BMC\nn\nEMC\n/Artifact << /Type /Pagination /Subtype /Watermark >> BDC\nn\nEMC\n"},
        {"artifacts around tagged content",
         [](Content& c) {
             c.beginArtifact();
             c.endPath();
             c.endMarked();
             c.beginTagged("P", 0);
             c.endPath();
             c.endMarked();
             c.beginArtifact();
             c.endPath();
             c.endMarked();
         },
         "/Artifact BMC\nn\nEMC\n/P << /MCID 0 >> BDC\nn\nEMC\n/Artifact BMC\nn\nEMC\n"},
        {"tagged content is never joined",
         [](Content& c) {
             // Each tagged block keeps its own BDC, even with the same tag and MCID.
             c.beginTagged("P", 0);
             c.endPath();
             c.endMarked();
             c.beginTagged("P", 0);
             c.endPath();
             c.endMarked();
         },
         "/P << /MCID 0 >> BDC\nn\nEMC\n/P << /MCID 0 >> BDC\nn\nEMC\n"},
        {"equal spans keep their own actual text",
         [](Content& c) {
             // Spans stay apart even with identical ActualText. Both still sit inside one text
             // object.
             c.beginSpan("<< /ActualText (fi) >>");
             c.text("[<01>] TJ\n");
             c.endMarked();
             c.beginSpan("<< /ActualText (fi) >>");
             c.text("[<01>] TJ\n");
             c.endMarked();
         },
         "BT\n/Span << /ActualText (fi) >> BDC\n[<01>] TJ\nEMC\n/Span << /ActualText (fi) >> BDC\n[<01>] "
         "TJ\nEMC\nET\n"},
    };
    for (const auto& c : cases) {
        Content content;
        c.draw(content);
        EXPECT_EQ(content.bytes(), c.expected) << c.what;
    }
}

class PdfPainter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // textItem needs this face; each test draws text with it.
        sans = findFace("Liberation Sans");
        if (!sans)
            PT_MISSING() << "Liberation Sans is needed";
    }

    std::string paint(const PreparedPage& page)
    {
        DocumentResources res{objects, fonts, images};
        // Only the page's content stream text is returned, and the tests search it with
        // occurrences.
        return paintPage(page, res).content;
    }

    std::shared_ptr<const FaceRef> sans;
    ObjectTable objects;
    FontSet fonts;
    ImageSet images;
};

TEST_F(PdfPainter, TextIsClippedOnlyWhereItsInkReachesTheBoxEdge)
{
    struct Case {
        const char* what;
        Rect box;
        const char* text;
        bool clipped;
    } cases[] = {
        {"fits with room", {100, 100, 200, 30}, "Belanja", false},
        {"too wide", {100, 100, 40, 30}, "Belanja Modal", true},
        {"too low for the descender", {100, 100, 200, 14}, "gjpqy", true},
        {"ink within a pixel of the right edge", {100, 100, 10, 30}, "W", true},
    };
    for (const auto& c : cases) {
        PreparedPage page;
        // Each case puts one 10-point text item on a fresh page. A clip shows as one "W n" inside
        // one q, and every case has exactly one text object.
        page.items.push_back(textItem("T", c.box, c.text, sans, 10));
        std::string content = paint(page);
        EXPECT_EQ(occurrences(content, "W n\n"), c.clipped ? 1u : 0u) << c.what << "\n" << content;
        EXPECT_EQ(occurrences(content, "q\n"), c.clipped ? 1u : 0u) << c.what;
        EXPECT_EQ(occurrences(content, "BT\n"), 1u) << c.what;
    }
}

TEST_F(PdfPainter, FramedCellsShareStateAndStrokeEachFrameOnce)
{
    PreparedPage page;
    for (int i = 0; i < 3; ++i) {
        // Three adjacent 60 x 20 cells, each with grey fill and all four sides framed.
        PreparedItem cell = textItem("Cell", {100.0 + 60 * i, 100, 60, 20}, "Rp", sans, 9);
        cell.fill = kGrey;
        cell.frame.top = cell.frame.left = cell.frame.bottom = cell.frame.right = true;
        page.items.push_back(cell);
    }
    std::string content = paint(page);
    // Colour, width, dash and font are each written once for three cells. This means the painter
    // carries state across equal items and needs no q.
    EXPECT_EQ(occurrences(content, " RG\n"), 1u) << content;
    EXPECT_EQ(occurrences(content, " w\n"), 1u);
    EXPECT_EQ(occurrences(content, " d\n"), 1u);
    EXPECT_EQ(occurrences(content, " Tf\n"), 1u);
    // Each frame is stroked once, but each side starts its own subpath: 3 frames x 4 sides = 12 m.
    EXPECT_EQ(occurrences(content, "S\n"), 3u) << "one stroke per frame";
    EXPECT_EQ(occurrences(content, " m\n"), 12u) << "four sides per frame";
    EXPECT_EQ(occurrences(content, "q\n"), 0u);
    EXPECT_EQ(occurrences(content, "BDC\n"), 3u);
    EXPECT_EQ(occurrences(content, "BMC\n"), 4u) << "background and frame artifacts touch between cells";
    // Balance checks: every BT has its ET, and every BDC or BMC has its EMC.
    EXPECT_EQ(occurrences(content, "BT\n"), occurrences(content, "ET\n"));
    EXPECT_EQ(occurrences(content, "BDC\n") + occurrences(content, "BMC\n"), occurrences(content, "EMC\n"));
}

TEST_F(PdfPainter, FrameSidesOfDifferentStylesAreStrokedApart)
{
    PreparedPage page;
    // The text is empty, so only the frame strokes are counted.
    PreparedItem cell = textItem("Cell", {100, 100, 60, 20}, "", sans, 9);
    cell.frame.top = cell.frame.left = cell.frame.bottom = cell.frame.right = true;
    cell.frame.bottomLine = {2, Color::rgb(255, 0, 0), LineStyle::Solid};
    page.items.push_back(cell);
    std::string content = paint(page);
    // top and left together, bottom alone, right again in black.
    EXPECT_EQ(occurrences(content, "S\n"), 3u) << content;
    // Each switch between the default black stroke and the red 2-unit stroke writes the colour and
    // width again, hence three of each.
    EXPECT_EQ(occurrences(content, " RG\n"), 3u) << content;
    EXPECT_EQ(occurrences(content, " w\n"), 3u) << content;
}

}  // namespace
