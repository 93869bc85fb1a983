// The one geometry every painter draws: arrow heads, check marks, frames, shapes,
// shadows and barcode modules as paths in page px.

#include "engine/prepared/item_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pt::engine {
namespace {

const Color kRed = Color::rgb(200, 0, 0);

// Returns the axis-aligned box of every point in the path, Bézier control points included, so for
// curves it can be larger than the drawn outline. Close segments carry no point and are skipped.
// Starting from ±max means an empty path yields a negative width and height.
Rect bounds(const Path& path)
{
    double l = std::numeric_limits<double>::max(), t = l, r = -l, b = -l;
    auto add = [&](Point p) {
        l = std::min(l, p.x), r = std::max(r, p.x), t = std::min(t, p.y), b = std::max(b, p.y);
    };
    for (const PathSegment& s : path.segments()) {
        if (s.kind == PathSegment::Kind::Close)
            continue;
        add(s.to);
        if (s.kind == PathSegment::Kind::Curve) {
            add(s.c1);
            add(s.c2);
        }
    }
    return {l, t, r - l, b - t};
}

// Counts Move segments: every separate stroke, side or module in a path begins with one.
int subpaths(const Path& path)
{
    return int(std::count_if(path.segments().begin(), path.segments().end(),
                             [](const PathSegment& s) { return s.kind == PathSegment::Kind::Move; }));
}

// Geometry is computed in doubles, so rectangles are compared within 1e-9 and not exactly.
void expectRectNear(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.w, expected.w, 1e-9);
    EXPECT_NEAR(actual.h, expected.h, 1e-9);
}

// The line runs from (10, 100) to (100, 100). A head's bounds are 20 long and 10 across, centred
// on y = 100, so the end head spans x 80..100 and the start head x 10..30. The "both" case shows
// the line comes first, then the end head, then the start head.
TEST(ItemGeometry, ArrowHeadsSitAtTheLineEndsWithTheTemplateSize)
{
    struct Case {
        const char* what;
        bool start, end, solid;
        std::vector<Rect> heads;  // bounds of each head after the line
    } cases[] = {
        {"solid end", false, true, true, {{80, 95, 20, 10}}},
        {"open start", true, false, false, {{10, 95, 20, 10}}},
        {"both", true, true, true, {{80, 95, 20, 10}, {10, 95, 20, 10}}},
        {"none", false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineContent line;
        line.from = {10, 100};
        line.to = {100, 100};
        line.stroke = {2, kRed, LineStyle::Dash};
        line.arrowStart = c.start;
        line.arrowEnd = c.end;
        line.arrowSolid = c.solid;
        const auto paints = lineGeometry(line);
        // Expects one paint for the line plus one for each head.
        ASSERT_EQ(paints.size(), 1 + c.heads.size());
        ASSERT_TRUE(paints[0].pen);
        EXPECT_FALSE(paints[0].pen->dashes.empty()) << "the line keeps its dashes";
        for (std::size_t i = 0; i < c.heads.size(); ++i) {
            const PathPaint& head = paints[1 + i];
            expectRectNear(bounds(head.path), c.heads[i]);
            // Solid heads are filled in the line's colour and have no pen. Open heads are outlined
            // at the line's width of 2, and their pen drops the line's dash pattern.
            if (c.solid) {
                EXPECT_EQ(head.fill, kRed);
                EXPECT_FALSE(head.pen);
            } else {
                EXPECT_TRUE(head.fill.isNone());
                ASSERT_TRUE(head.pen);
                EXPECT_TRUE(head.pen->dashes.empty()) << "a head is drawn solid";
                EXPECT_EQ(head.pen->width, 2);
            }
        }
    }
}

TEST(ItemGeometry, ASlantedArrowPointsAlongItsLine)
{
    LineContent line;
    line.from = {0, 0};
    // This is a 3-4-5 triangle, so the unit direction is (0.6, 0.8).
    line.to = {30, 40};  // length 50
    line.arrowEnd = true;
    line.arrowSolid = true;
    line.arrowLength = 10;
    line.arrowWidth = 4;
    const auto paints = lineGeometry(line);
    ASSERT_EQ(paints.size(), 2u);
    // A solid line ends flat at the tip rather than standing out past it.
    EXPECT_EQ(paints[0].pen->cap, LineCap::Butt);
    // Turning off the end head on the same line brings the square cap back, so the butt cap comes
    // from the solid end arrow.
    line.arrowEnd = false;
    EXPECT_EQ(lineGeometry(line).at(0).pen->cap, LineCap::Square);
    const auto& s = paints[1].path.segments();
    // The head is a closed triangle: a base corner, the tip, the other base corner, then a Close.
    // The tip, second, must sit exactly on the line's end (30, 40).
    ASSERT_EQ(s.size(), 4u);  // three corners, closed
    EXPECT_NEAR(s[1].to.x, 30, 1e-9);
    EXPECT_NEAR(s[1].to.y, 40, 1e-9);
    // The base corners lie 10 back along the line and 4 to either side.
    for (const Point& corner : {s[0].to, s[2].to}) {
        // Dotting with (3, 4) / 5 gives the distance along the line, and (-4, 3) / 5 gives the
        // distance across it. Along = 40 is the length 50 minus arrowLength 10, and across = ±4 is
        // arrowWidth on each side.
        const double along = (corner.x * 3 + corner.y * 4) / 5, across = (corner.y * 3 - corner.x * 4) / 5;
        EXPECT_NEAR(along, 40, 1e-9);
        EXPECT_NEAR(std::abs(across), 4, 1e-9);
    }
}

TEST(ItemGeometry, SolidLinesGetSquareCapsAndDashedOnesKeepTheirDashes)
{
    struct Case {
        LineStyle style;
        std::vector<double> dashes;
        LineCap cap;
    } cases[] = {
        {LineStyle::Solid, {}, LineCap::Square},
        {LineStyle::Double, {}, LineCap::Square},
        {LineStyle::Dash, {8, 4}, LineCap::Butt},
        {LineStyle::Dot, {2, 2}, LineCap::Butt},
        {LineStyle::DashDot, {8, 4, 2, 4}, LineCap::Butt},
        {LineStyle::DashDotDot, {8, 4, 2, 4, 2, 4}, LineCap::Butt},
    };
    // Double, like Solid, gets no dashes and square caps. The dashed styles get butt caps, so the
    // gaps are not closed by cap overhang.
    for (const Case& c : cases) {
        const Pen pen = penFor({2, kRed, c.style});
        // At width 2 each pattern is twice the base: Dash {4, 2} becomes {8, 4} and Dot {1, 1}
        // becomes {2, 2}. At width 0.5 the pattern below is {4, 2} itself, not half of it.
        EXPECT_EQ(pen.dashes, c.dashes);
        EXPECT_EQ(pen.cap, c.cap);
    }
    // Hairlines dash in whole pixels.
    EXPECT_EQ(dashPattern(LineStyle::Dash, 0.5), (std::vector<double>{4, 2}));
}

// All four sides have an identical stroke, so they merge into one path of four subpaths whose
// bounds are exactly the box.
TEST(ItemGeometry, FrameSidesOfOneStrokeShareAPath)
{
    PreparedItem item;
    item.box = {10, 20, 100, 50};
    Frame& f = item.frame;
    f.left = f.top = f.right = f.bottom = true;
    f.topLine = f.leftLine = f.bottomLine = f.rightLine = Stroke{1, kRed, LineStyle::Solid};
    auto paints = frameGeometry(item);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(subpaths(paints[0].path), 4);
    expectRectNear(bounds(paints[0].path), item.box);

    // The bottom edge is at y = 20 + 50 = 70, and its two lines bounds y 69..71. Top and left
    // still share a stroke and one path, while right, now unlike its neighbour, stands alone.
    f.bottomLine.style = LineStyle::Double;  // top, left | bottom (two lines) | right
    paints = frameGeometry(item);
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(subpaths(paints[0].path), 2);
    EXPECT_EQ(subpaths(paints[1].path), 2);
    expectRectNear(bounds(paints[1].path), {10, 69, 100, 2});
    EXPECT_EQ(subpaths(paints[2].path), 1);

    // A side is dropped when it is switched off or when its colour is none. That leaves top (one
    // subpath) and the double bottom, which cannot share one path.
    f.right = false;
    f.leftLine.color = Color::none();
    paints = frameGeometry(item);
    ASSERT_EQ(paints.size(), 2u);  // top, then bottom
    EXPECT_EQ(subpaths(paints[0].path), 1);
}

// The shadow is the box shifted by shadowWidth: (10, 20) becomes (14, 24) at the same size. It is
// returned first, so the fill drawn after it covers the overlap. With no fill and no shadow there
// is nothing to paint.
TEST(ItemGeometry, ShadowLiesRightAndBelowTheFill)
{
    PreparedItem item;
    item.box = {10, 20, 100, 50};
    item.fill = kRed;
    item.frame.shadowWidth = 4;
    const auto paints = backgroundGeometry(item);
    ASSERT_EQ(paints.size(), 2u);
    expectRectNear(bounds(paints[0].path), {14, 24, 100, 50});
    expectRectNear(bounds(paints[1].path), item.box);
    EXPECT_EQ(paints[1].fill, kRed);
    item.fill = Color::none();
    item.frame.shadowWidth = 0;
    EXPECT_TRUE(backgroundGeometry(item).empty());
}

TEST(ItemGeometry, ShapesStayInsideTheirBox)
{
    const Rect box{0, 0, 80, 40};
    for (ShapeKind kind :
         {ShapeKind::Rectangle, ShapeKind::RoundRectangle, ShapeKind::Ellipse, ShapeKind::Triangle,
          ShapeKind::Diamond, ShapeKind::Diagonal1, ShapeKind::Diagonal2}) {
        SCOPED_TRACE(int(kind));
        ShapeContent shape;
        shape.kind = kind;
        shape.stroke = {4, kRed, LineStyle::Solid};
        shape.fill = Color::rgb(0, 0, 255);
        const auto paint = shapeGeometry(box, shape);
        ASSERT_TRUE(paint);
        expectRectNear(bounds(paint->path), {2, 2, 76, 36});  // inset by half the stroke
        // The diagonals are open lines, so they never get a fill even when the shape has one.
        const bool open = kind == ShapeKind::Diagonal1 || kind == ShapeKind::Diagonal2;
        EXPECT_EQ(paint->fill.isNone(), open);
        ASSERT_TRUE(paint->pen);
        EXPECT_EQ(paint->pen->width, 4);
    }
    // With no stroke colour and no fill set, no paint is returned.
    ShapeContent empty;
    empty.stroke.color = Color::none();
    EXPECT_FALSE(shapeGeometry(box, empty));
    // A diagonal cannot be filled, so with no stroke colour it has nothing to draw, even though
    // its fill is set.
    ShapeContent diagonalFillOnly;
    diagonalFillOnly.kind = ShapeKind::Diagonal1;
    diagonalFillOnly.stroke.color = Color::none();
    diagonalFillOnly.fill = kRed;
    EXPECT_FALSE(shapeGeometry(box, diagonalFillOnly));
}

TEST(ItemGeometry, RoundRectangleWithoutCurveRoundsAQuarterOfTheShortSide)
{
    ShapeContent shape;
    shape.kind = ShapeKind::RoundRectangle;
    shape.stroke.color = Color::none();
    shape.fill = kRed;
    // With no stroke there is no inset, so the path starts on the box edge.
    const auto paint = shapeGeometry({0, 0, 80, 40}, shape);
    ASSERT_TRUE(paint);
    const auto& s = paint->path.segments();
    ASSERT_FALSE(s.empty());
    // With curve left at its default, the radius is the shorter side 40 divided by 4, which is 10.
    // Setting curve = 6 uses 6 directly.
    EXPECT_NEAR(s[0].to.x, 10, 1e-9);  // the top edge starts after a radius of 40 / 4
    shape.curve = 6;
    EXPECT_NEAR(shapeGeometry({0, 0, 80, 40}, shape)->path.segments()[0].to.x, 6, 1e-9);
}

TEST(ItemGeometry, CheckMarksFillTheMiddleOfTheLargestSquare)
{
    struct Case {
        CheckStyle style;
        int strokes;
        // The largest square in 120 x 60 is 60 x 60, centred at x 60. Cross, Check and Plus take
        // its middle 36 x 36, from 42 to 78 and 12 to 48, while LineCross runs corner to corner
        // over the whole square. Check is a single polyline, and the others are two strokes.
        Rect extent;  // in a 120 x 60 box: the square is x 30..90
    } cases[] = {
        {CheckStyle::Cross, 2, {42, 12, 36, 36}},
        {CheckStyle::Check, 1, {42, 12, 36, 36}},
        {CheckStyle::Plus, 2, {42, 12, 36, 36}},
        {CheckStyle::LineCross, 2, {30, 0, 60, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        CheckBoxContent check;
        check.checked = true;
        check.checkStyle = c.style;
        check.checkColor = kRed;
        const auto mark = checkMarkGeometry({0, 0, 120, 60}, check);
        ASSERT_TRUE(mark);
        EXPECT_EQ(subpaths(mark->path), c.strokes);
        expectRectNear(bounds(mark->path), c.extent);
        ASSERT_TRUE(mark->pen);
        EXPECT_EQ(mark->pen->color, kRed);
        EXPECT_GE(mark->pen->width, 1);
    }
    // A default unchecked box draws nothing. With showUnchecked set, it draws its uncheckStyle
    // mark instead.
    CheckBoxContent unchecked;
    EXPECT_FALSE(checkMarkGeometry({0, 0, 20, 20}, unchecked));
    unchecked.showUnchecked = true;
    unchecked.uncheckStyle = CheckStyle::Plus;
    EXPECT_TRUE(checkMarkGeometry({0, 0, 20, 20}, unchecked));
}

TEST(ItemGeometry, BarcodeModulesAreFilledAndRingsStroked)
{
    BarcodeContent code;
    code.barColor = kRed;
    code.bars = {{0, 0, 2, 30}, {4, 0, 1, 30}};
    code.hexagons = {{{50, 50}, 10}};
    code.rings = {{{100, 100}, 8, 2}, {{100, 100}, 4, 2}};
    const auto paints = barcodeGeometry(code);
    // Both bars and the hexagon merge into one filled path, three subpaths in all. Each ring
    // becomes its own stroked path with no fill, and the third value of a ring is its pen width.
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(paints[0].fill, kRed);
    EXPECT_EQ(subpaths(paints[0].path), 3);
    for (int i : {1, 2}) {
        ASSERT_TRUE(paints[i].pen);
        EXPECT_TRUE(paints[i].fill.isNone());
        EXPECT_EQ(paints[i].pen->width, 2);
    }
    // The ring of radius 8 about (100, 100) bounds 92..108. The pen width is not part of the
    // path's bounds.
    expectRectNear(bounds(paints[1].path), {92, 92, 16, 16});
}

}  // namespace
}  // namespace pt::engine
