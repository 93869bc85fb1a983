// The page cursor alone: pages, the position against the area's bottom, columns, and
// KeepTogether sections carried to the next page.

#include "engine/layout/page_cursor.h"

#include <gtest/gtest.h>

namespace pt::engine::layout {
namespace {

// Content runs from 50 to 1000 with 100 reserved for the footer, so bottomLimit is 1000 − 100 =
// 900 and room at the top is 900 − 50 = 850; several columns are 200 wide, one column takes the
// full 600.
PageArea area(int columns = 1, std::vector<double> positions = {})
{
    PageArea a;
    a.left = 40;
    a.top = 50;
    a.width = 600;
    a.bottom = 1000;
    a.footerReserve = 100;
    a.columns = columns;
    a.columnWidth = columns > 1 ? 200 : 600;
    a.columnPositions = std::move(positions);
    return a;
}

// A text item of the given top and height, 100 wide at x 0, placed as given regardless of the
// area's left.
PreparedItem box(const std::string& name, double y, double h = 10)
{
    PreparedItem item;
    item.name = name;
    item.box = {0, y, 100, h};
    item.content = TextContent{};
    return item;
}

std::vector<std::string> names(const PreparedPage& page)
{
    std::vector<std::string> out;
    for (const auto& item : page.items)
        out.push_back(item.name);
    return out;
}

// Opening a page after moving to column 1 and down to 700 resets both the column and y.
TEST(PageCursor, ANewPageStartsAtTheTopOfItsFirstColumn)
{
    PageCursor cursor;
    cursor.setArea(area(3));
    cursor.openPage({});
    cursor.nextColumn();
    cursor.moveTo(700);
    cursor.openPage({});
    EXPECT_EQ(cursor.pageCount(), 2u);
    EXPECT_EQ(cursor.pageIndex(), 1u);
    EXPECT_DOUBLE_EQ(cursor.y(), 50);
    EXPECT_EQ(cursor.column(), 0);
    EXPECT_DOUBLE_EQ(cursor.bottomLimit(), 900);
    EXPECT_DOUBLE_EQ(cursor.room(), 850);
}

TEST(PageCursor, ContentIsWhatLiesBelowTheHeaders)
{
    struct Case {
        double y;
        bool hasContent;
    };
    // A small tolerance applies: 80.005 above the content top of 80 still counts as empty, 80.02
    // counts as content.
    const Case cases[] = {{80, false}, {80.005, false}, {80.02, true}, {300, true}};
    for (const auto& c : cases) {
        PageCursor cursor;
        cursor.setArea(area());
        cursor.openPage({});
        cursor.setContentTop(80);
        cursor.moveTo(c.y);
        EXPECT_EQ(cursor.hasContent(), c.hasContent) << c.y;
    }
}

TEST(PageCursor, ColumnsRunAcrossThenTheNextOneStartsAtTheColumnsTop)
{
    struct Case {
        std::vector<double> positions;
        std::vector<double> offsets;  // of columns 0, 1, 2
    };
    // Without positions, column i sits at i × 200; a column past the given positions also falls
    // back to i × 200, so column 2 is at 400, not 300 + 200.
    const Case cases[] = {
        {{}, {0, 200, 400}},
        {{0, 250, 420}, {0, 250, 420}},
        {{0, 300}, {0, 300, 400}},  // columns without a position sit a width apart
    };
    for (const auto& c : cases) {
        PageCursor cursor;
        cursor.setArea(area(3, c.positions));
        cursor.openPage({});
        cursor.setColumnTop(120);
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(cursor.column(), col);
            EXPECT_DOUBLE_EQ(cursor.columnOffset(), c.offsets[std::size_t(col)]);
            EXPECT_EQ(cursor.hasNextColumn(), col < 2);
            // Moving to 800 first shows that nextColumn starts at the column top of 120, not at
            // the current y.
            cursor.moveTo(800);
            if (col < 2) {
                cursor.nextColumn();
                EXPECT_DOUBLE_EQ(cursor.y(), 120);
            }
        }
    }
}

TEST(PageCursor, OneColumnHasNoOffsetAndNoNextColumn)
{
    PageCursor cursor;
    // A column count of 0 is read as one, and that single column has offset 0 even with a position
    // of 30 given.
    cursor.setArea(area(0, {30}));  // fewer than one column means one
    cursor.openPage({});
    EXPECT_EQ(cursor.columns(), 1);
    EXPECT_FALSE(cursor.hasNextColumn());
    EXPECT_DOUBLE_EQ(cursor.columnOffset(), 0);
}

// keepHere marks open sections; liftKeptSection takes the earliest open mark below the content
// top, removes its items from the page and rewinds y to it.
TEST(PageCursor, AKeptSectionMovesToTheNextPageWholeWithItsMarks)
{
    PageCursor cursor;
    cursor.setArea(area());
    cursor.openPage({});
    cursor.place(box("Header", 50, 30));
    cursor.setContentTop(80);
    cursor.moveTo(400);
    cursor.place(box("Before", 380, 20));
    cursor.keepHere();  // the group begins at 400
    cursor.place(box("GroupHeader", 400, 20));
    cursor.moveTo(420);
    cursor.keepHere();  // a nested section at 420
    cursor.place(box("Row", 420, 30));
    cursor.moveTo(450);

    std::optional<PageCursor::KeptSection> kept = cursor.liftKeptSection();
    ASSERT_TRUE(kept);
    // 450 − 400 from the outer mark; the nested mark at 420 travels inside it.
    EXPECT_DOUBLE_EQ(kept->height, 50);
    EXPECT_DOUBLE_EQ(cursor.y(), 400);
    EXPECT_EQ(names(cursor.pages()[0]), (std::vector<std::string>{"Header", "Before"}));

    cursor.openPage({});
    cursor.place(box("Header", 50, 30));
    cursor.moveTo(80);
    cursor.setContentTop(80);
    // The section is placed at y 80 and shifted by 80 − 400 = −320: GroupHeader lands at 80, Row
    // at 100, and y ends at 80 + 50 = 130. Both sections stay open after the drop.
    cursor.dropKeptSection(std::move(*kept));
    EXPECT_DOUBLE_EQ(cursor.y(), 130);
    const PreparedPage& page = cursor.pages()[1];
    ASSERT_EQ(names(page), (std::vector<std::string>{"Header", "GroupHeader", "Row"}));
    EXPECT_DOUBLE_EQ(page.items[1].box.y, 80);
    EXPECT_DOUBLE_EQ(page.items[2].box.y, 100);

    // The outer section now begins at the top of its page: a break there would move it
    // again and again, so it stays. The nested one, below it, still moves on its own.
    cursor.place(box("Row2", 130, 600));
    cursor.moveTo(730);
    cursor.endKeep();  // the nested section ended; the outer one is still open
    // Only the outer section is open and it starts at the content top, so nothing lifts.
    EXPECT_FALSE(cursor.liftKeptSection());
    cursor.keepHere();
    cursor.place(box("Row3", 730, 100));
    cursor.moveTo(830);
    // The new mark at 730 lies below the content top, so only Row3, from 730 to 830, lifts; the
    // outer section stays.
    kept = cursor.liftKeptSection();
    ASSERT_TRUE(kept);
    EXPECT_DOUBLE_EQ(kept->from.y, 730);
    ASSERT_EQ(kept->items.size(), 1u);
    EXPECT_EQ(kept->items[0].name, "Row3");
}

// setKeepItems(false) drops items, but y, section heights and page count follow the same
// arithmetic.
TEST(PageCursor, WithoutItemsPositionsAndKeptSectionsWorkTheSame)
{
    // The first of two passes keeps no items; a kept section still moves its height.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        PageCursor cursor;
        cursor.setKeepItems(keep);
        cursor.setArea(area());
        cursor.openPage({});
        cursor.place(box("Header", 50, 30));
        cursor.setContentTop(80);
        cursor.moveTo(400);
        cursor.keepHere();
        cursor.place(box("GroupHeader", 400, 20));
        cursor.place(box("Row", 420, 30));
        cursor.moveTo(450);
        std::optional<PageCursor::KeptSection> kept = cursor.liftKeptSection();
        ASSERT_TRUE(kept);
        EXPECT_DOUBLE_EQ(kept->height, 50);
        // With items off the section carries its height but no items, and no page holds any, the
        // header included.
        EXPECT_EQ(kept->items.size(), keep ? 2u : 0u);
        cursor.openPage({});
        cursor.moveTo(80);
        cursor.setContentTop(80);
        cursor.dropKeptSection(std::move(*kept));
        EXPECT_DOUBLE_EQ(cursor.y(), 130);
        EXPECT_EQ(cursor.pageCount(), 2u);
        EXPECT_EQ(cursor.pages()[0].items.size(), keep ? 1u : 0u);
        EXPECT_EQ(names(cursor.pages()[1]),
                  keep ? (std::vector<std::string>{"GroupHeader", "Row"}) : std::vector<std::string>{});
    }
}

// Neither mark can lift: the first lies on page 1, no longer the current page, and the second lies
// exactly at page 2's content top.
TEST(PageCursor, MarksOnEarlierPagesOrAboveTheContentDoNotMove)
{
    PageCursor cursor;
    cursor.setArea(area());
    cursor.openPage({});
    cursor.setContentTop(80);
    cursor.moveTo(300);
    cursor.keepHere();  // on the first page
    cursor.openPage({});
    cursor.setContentTop(80);
    cursor.keepHere();  // at the very top of the content of the second
    cursor.place(box("Row", 50, 200));
    cursor.moveTo(250);
    EXPECT_FALSE(cursor.liftKeptSection());
    EXPECT_EQ(cursor.pages()[1].items.size(), 1u);
    EXPECT_DOUBLE_EQ(cursor.y(), 250);
}

// keepHere returns an id, and endKeep with an id closes that section even while a later one is
// open.
TEST(PageCursor, OverlappingSectionsEndByTheirIds)
{
    // A header kept with its first row (from 200) and a group kept together (from 220)
    // overlap: the header's section ends first, the group's stays open and moves.
    PageCursor cursor;
    cursor.setArea(area());
    cursor.openPage({});
    cursor.setContentTop(80);
    cursor.moveTo(200);
    const PageCursor::KeepId header = cursor.keepHere();
    cursor.place(box("Header", 200, 20));
    cursor.moveTo(220);
    const PageCursor::KeepId group = cursor.keepHere();
    EXPECT_NE(header, group);
    cursor.place(box("GroupHeader", 220, 20));
    cursor.place(box("Row", 240, 20));
    cursor.moveTo(260);
    cursor.endKeep(header);
    cursor.place(box("Row2", 260, 20));
    cursor.moveTo(280);
    std::optional<PageCursor::KeptSection> kept = cursor.liftKeptSection();
    ASSERT_TRUE(kept);
    // With the header's section closed, the earliest open mark is the group's at 220; its three
    // items leave and Header, placed at 200, stays.
    EXPECT_DOUBLE_EQ(kept->from.y, 220);
    EXPECT_EQ(kept->items.size(), 3u);
    EXPECT_EQ(names(cursor.pages()[0]), std::vector<std::string>{"Header"});

    // Ending the group's section twice leaves a later one open.
    cursor.openPage({});
    cursor.setContentTop(80);
    cursor.moveTo(80);
    cursor.dropKeptSection(std::move(*kept));
    // After the drop the group's section is still open and is closed by id here; closing it again
    // after the new mark at 140 must not close that one, which the lift from 140 shows.
    cursor.endKeep(group);
    const PageCursor::KeepId row = cursor.keepHere();
    cursor.endKeep(group);
    cursor.place(box("Row3", 140, 20));
    cursor.moveTo(160);
    kept = cursor.liftKeptSection();
    ASSERT_TRUE(kept);
    EXPECT_DOUBLE_EQ(kept->from.y, 140);
    cursor.dropKeptSection(std::move(*kept));
    cursor.endKeep(row);
    // With row ended as well, no section is open.
    EXPECT_FALSE(cursor.liftKeptSection());
}

// endKeep with nothing open, or called more often than keepHere, is ignored and leaves nothing to
// lift.
TEST(PageCursor, EndingMoreSectionsThanBeganIsHarmless)
{
    PageCursor cursor;
    cursor.setArea(area());
    cursor.openPage({});
    cursor.endKeep();
    cursor.setContentTop(80);
    cursor.moveTo(200);
    cursor.keepHere();
    cursor.endKeep();
    cursor.endKeep();
    cursor.moveTo(300);
    EXPECT_FALSE(cursor.liftKeptSection());
}

// takePages moves the pages out, leaving the cursor with no page and a count of 0.
TEST(PageCursor, TakingThePagesLeavesNone)
{
    PageCursor cursor;
    cursor.setArea(area());
    cursor.openPage({});
    cursor.place(box("A", 50));
    cursor.openPage({});
    const std::vector<PreparedPage> pages = cursor.takePages();
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].items.size(), 1u);
    EXPECT_FALSE(cursor.anyPage());
    EXPECT_EQ(cursor.pageCount(), 0u);
}

// offsetItem shifts the box and every absolute coordinate in the content by (dx, dy): baseline 20
// + 100 = 120, line left 5 + 3 = 8, glyph x 7 + 3 = 10.
TEST(OffsetItem, EveryKindOfContentMovesWithItsBox)
{
    PreparedItem text = box("Text", 10);
    TextLine line;
    line.baseline = 20;
    line.left = 5;
    GlyphRun run;
    run.glyphs.push_back({});
    run.glyphs.back().x = 7;
    run.glyphs.back().y = 20;
    line.runs.push_back(run);
    text.as<TextContent>().lines.push_back(line);
    offsetItem(text, 3, 100);
    const TextLine& moved = text.as<TextContent>().lines[0];
    EXPECT_EQ(text.box, (Rect{3, 110, 100, 10}));
    EXPECT_DOUBLE_EQ(moved.baseline, 120);
    EXPECT_DOUBLE_EQ(moved.left, 8);
    EXPECT_DOUBLE_EQ(moved.runs[0].glyphs[0].x, 10);
    EXPECT_DOUBLE_EQ(moved.runs[0].glyphs[0].y, 120);

    PreparedItem rule = box("Line", 10);
    rule.content = LineContent{};
    rule.as<LineContent>().from = {1, 2};
    rule.as<LineContent>().to = {11, 2};
    // With dx 0 only the y of both endpoints moves: 2 + 50 = 52, while to.x stays 11.
    offsetItem(rule, 0, 50);
    EXPECT_DOUBLE_EQ(rule.as<LineContent>().from.y, 52);
    EXPECT_DOUBLE_EQ(rule.as<LineContent>().to.y, 52);
    EXPECT_DOUBLE_EQ(rule.as<LineContent>().to.x, 11);

    PreparedItem picture = box("Picture", 10);
    picture.content = PictureContent{};
    picture.as<PictureContent>().placement = {4, 10, 20, 20};
    // Negative offsets move up: placement y 10 − 5 = 5.
    offsetItem(picture, 0, -5);
    EXPECT_EQ(picture.as<PictureContent>().placement, (Rect{4, 5, 20, 20}));

    PreparedItem code = box("Barcode", 10);
    code.content = BarcodeContent{};
    code.as<BarcodeContent>().bars.push_back({2, 10, 1, 30});
    offsetItem(code, 0, 40);
    EXPECT_EQ(code.as<BarcodeContent>().bars[0], (Rect{2, 50, 1, 30}));
}

// Outline entries added after a mark belong to its section: lifting at 400 takes Group and Row and
// leaves Before on page 1.
TEST(PageCursor, OutlineEntriesOfAKeptSectionMoveWithIt)
{
    PageCursor cursor;
    cursor.setArea(area());
    cursor.openPage({});
    cursor.setContentTop(50);
    cursor.addOutlineEntry({"Before", 0, 300});
    cursor.moveTo(400);
    cursor.keepHere();  // the group begins at 400
    cursor.addOutlineEntry({"Group", 0, 400});
    cursor.place(box("GroupHeader", 400, 20));
    cursor.moveTo(420);
    cursor.keepHere();  // a nested section: its mark must follow the moved entries
    cursor.addOutlineEntry({"Row", 1, 420});
    cursor.place(box("Row", 420, 30));
    cursor.moveTo(450);

    std::optional<PageCursor::KeptSection> kept = cursor.liftKeptSection();
    ASSERT_TRUE(kept);
    ASSERT_EQ(cursor.pages()[0].outline.size(), 1u);
    EXPECT_EQ(cursor.pages()[0].outline[0].text, "Before");

    cursor.openPage({});
    cursor.addOutlineEntry({"Page two", 0, 50});
    cursor.moveTo(80);
    cursor.setContentTop(80);
    // Entries shift like items, Group 400 → 80 and Row 420 → 100, and follow Page two, which was
    // added first.
    cursor.dropKeptSection(std::move(*kept));
    const auto& moved = cursor.pages()[1].outline;
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[1].text, "Group");
    EXPECT_DOUBLE_EQ(moved[1].y, 80);
    EXPECT_EQ(moved[2].text, "Row");
    EXPECT_EQ(moved[2].level, 1);
    EXPECT_DOUBLE_EQ(moved[2].y, 100);

    // The nested section lifted again takes only its own entry.
    cursor.endKeep();
    cursor.moveTo(130);
    // The first endKeep closed the nested section, this one the outer, so the mark at 130 opens
    // the only section and lifts only Late; the three entries on page 2 remain.
    cursor.endKeep();
    cursor.keepHere();
    cursor.addOutlineEntry({"Late", 0, 130});
    cursor.moveTo(200);
    kept = cursor.liftKeptSection();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->outline.size(), 1u);
    EXPECT_EQ(kept->outline[0].text, "Late");
    EXPECT_EQ(cursor.pages()[1].outline.size(), 3u);
}

// Outline entries follow setKeepItems like items: none are stored while it is off.
TEST(PageCursor, APassWithoutItemsKeepsNoOutlineEntries)
{
    PageCursor cursor;
    cursor.setArea(area());
    cursor.setKeepItems(false);
    cursor.openPage({});
    cursor.addOutlineEntry({"Group", 0, 50});
    EXPECT_TRUE(cursor.pages()[0].outline.empty());
}

}  // namespace
}  // namespace pt::engine::layout
