// Alignment of objects inside a band and the growth and shifting of stretched bands.

#include "engine/layout/band_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pt::engine::layout {
namespace {

PlacedObject object(Rect box, BandAlign align = BandAlign::None)
{
    PlacedObject o;
    o.box = box;
    o.align = align;
    return o;
}

TEST(BandGeometry, HorizontalAlignStacksFromTheEdges)
{
    std::vector<PlacedObject> objects{
        object({30, 0, 100, 20}, BandAlign::Left),  object({0, 0, 50, 20}, BandAlign::Left),
        object({0, 0, 80, 20}, BandAlign::Right),   object({0, 0, 10, 20}, BandAlign::Width),
        object({7, 0, 100, 20}, BandAlign::Center), object({7, 3, 100, 20}, BandAlign::None),
    };
    alignHorizontally(objects, 500);
    EXPECT_DOUBLE_EQ(objects[0].box.x, 0);
    EXPECT_DOUBLE_EQ(objects[1].box.x, 100);
    EXPECT_DOUBLE_EQ(objects[2].box.x, 420);
    EXPECT_DOUBLE_EQ(objects[3].box.x, 150);
    EXPECT_DOUBLE_EQ(objects[3].box.w, 270);
    EXPECT_DOUBLE_EQ(objects[4].box.x, 200);
    EXPECT_EQ(objects[5].box, (Rect{7, 3, 100, 20}));
}

TEST(BandGeometry, BottomAndClientFollowTheBandHeight)
{
    std::vector<PlacedObject> objects{object({0, 0, 50, 20}, BandAlign::Bottom),
                                      object({0, 5, 50, 20}, BandAlign::Client)};
    alignHorizontally(objects, 300);
    const double height = stretchBand(objects, 60, false);
    EXPECT_DOUBLE_EQ(height, 60);
    EXPECT_EQ(objects[0].box, (Rect{0, 40, 50, 20}));
    EXPECT_EQ(objects[1].box, (Rect{0, 0, 300, 60}));
}

TEST(BandGeometry, AHeightGivenAfterStretchingIsTheBands)
{
    // The grower stretches to 70 px; the band is then given 100 (or 40) px by a script:
    // the grower keeps its height, the others follow the band's bottom.
    for (const double given : {100.0, 40.0}) {
        SCOPED_TRACE(given);
        PlacedObject grower = object({0, 0, 50, 20});
        grower.stretch = StretchKind::ActualHeight;
        grower.wantedHeight = 70;
        PlacedObject tall = object({60, 10, 50, 20});
        tall.stretch = StretchKind::MaxHeight;
        std::vector<PlacedObject> objects{grower, tall, object({120, 0, 50, 20}, BandAlign::Bottom)};
        EXPECT_DOUBLE_EQ(stretchBand(objects, 30, true, given), given);
        EXPECT_EQ(objects[0].box, (Rect{0, 0, 50, 70}));
        EXPECT_EQ(objects[1].box, (Rect{60, 10, 50, std::max(20.0, given - 10)}));
        EXPECT_EQ(objects[2].box, (Rect{120, given - 20, 50, 20}));
    }
}

TEST(BandGeometry, ShiftModesDecideWhoMovesBelowAGrowingObject)
{
    struct Case {
        ShiftKind shift;
        double left;  // of the object below
        double expectedTop;
    };
    // The grower sits at x 0..100 and grows from 20 to 50 px.
    const std::vector<Case> cases{
        {ShiftKind::Always, 0, 50},          {ShiftKind::Always, 200, 50},
        {ShiftKind::WhenOverlapped, 50, 50}, {ShiftKind::WhenOverlapped, 200, 20},
        {ShiftKind::Never, 0, 20},
    };
    for (const auto& c : cases) {
        PlacedObject grower = object({0, 0, 100, 20});
        grower.stretch = StretchKind::ActualHeight;
        grower.wantedHeight = 50;
        PlacedObject below = object({c.left, 20, 100, 10});
        below.shift = c.shift;
        std::vector<PlacedObject> objects{below, grower};
        const double height = stretchBand(objects, 30, true);
        EXPECT_DOUBLE_EQ(objects[0].box.y, c.expectedTop) << int(c.shift) << " at " << c.left;
        EXPECT_DOUBLE_EQ(height, std::max(50.0, c.expectedTop + 10));
    }
}

TEST(BandGeometry, BandThatIsNotStretchedKeepsItsDesign)
{
    PlacedObject grower = object({0, 0, 100, 20});
    grower.stretch = StretchKind::ActualHeight;
    grower.wantedHeight = 80;
    std::vector<PlacedObject> objects{grower, object({0, 20, 100, 10})};
    EXPECT_DOUBLE_EQ(stretchBand(objects, 30, false), 30);
    EXPECT_DOUBLE_EQ(objects[0].box.h, 20);
    EXPECT_DOUBLE_EQ(objects[1].box.y, 20);
}

TEST(BandGeometry, ShiftsCascadeDownAChain)
{
    PlacedObject a = object({0, 0, 100, 20});
    a.stretch = StretchKind::ActualHeight;
    a.wantedHeight = 40;  // +20
    PlacedObject b = object({0, 20, 100, 20});
    b.stretch = StretchKind::ActualHeight;
    b.wantedHeight = 30;  // +10, after moving down by 20
    PlacedObject c = object({0, 40, 100, 10});
    PlacedObject side = object({200, 0, 50, 10});
    side.stretch = StretchKind::MaxHeight;
    std::vector<PlacedObject> objects{c, b, a, side};
    const double height = stretchBand(objects, 50, true);
    EXPECT_DOUBLE_EQ(objects[1].box.y, 40);
    EXPECT_DOUBLE_EQ(objects[0].box.y, 70);
    EXPECT_DOUBLE_EQ(height, 80);
    EXPECT_DOUBLE_EQ(objects[3].box.h, 80);
}

TEST(BandGeometry, MaxHeightObjectKeepsItsDesignAndReachesTheBandBottom)
{
    struct Case {
        double growerWants;  // the object beside it
        double expectedBand;
        double expectedMaxHeight;
    };
    // The MaxHeight object sits at 30..55, below a fixed object at 0..20; a growing one
    // stands beside them.
    const std::vector<Case> cases{
        {10, 55, 25},    // nothing reaches lower: the band ends at its designed bottom
        {100, 100, 70},  // a taller neighbour: it grows down to the band's bottom
    };
    for (const auto& c : cases) {
        PlacedObject fixed = object({0, 0, 100, 20});
        PlacedObject maxHeight = object({0, 30, 100, 25});
        maxHeight.stretch = StretchKind::MaxHeight;
        maxHeight.shift = ShiftKind::WhenOverlapped;  // the grower is beside it, not above
        PlacedObject grower = object({200, 0, 50, 20});
        grower.stretch = StretchKind::ActualHeight;
        grower.wantedHeight = c.growerWants;
        std::vector<PlacedObject> objects{fixed, maxHeight, grower};
        const double height = stretchBand(objects, 40, true);
        EXPECT_DOUBLE_EQ(height, c.expectedBand) << c.growerWants;
        EXPECT_DOUBLE_EQ(objects[1].box.y, 30) << c.growerWants;
        EXPECT_DOUBLE_EQ(objects[1].box.h, c.expectedMaxHeight) << c.growerWants;
    }
}

}  // namespace
}  // namespace pt::engine::layout
