// A linear barcode's box takes its symbol's natural length, whatever its design width,
// so that the bars and the text under them stay inside the item's box.

#include "layout_helpers.h"

#include "engine/graphics/barcode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace pt::engine::layout::testing {
namespace {

// These match the TopMargin and LeftMargin of the page built by `reportWith`. Design positions are
// offset by them.
constexpr double kTop = 10 * kMm;
constexpr double kLeft = 10 * kMm;

// Puts the given views into a single 400 px-high title band at the page's top, so every view
// prints on the first page.
std::string reportWith(const std::string& views)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="Title" Height="400" Top="0" Width="718,1107">
)" + views +
           R"(
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";
}

// Builds the report from bytes, expects loading to report no errors, and prepares it with no
// datasets.
Outcome prepareViews(const std::string& views)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromBytes(reportWith(views), loadErrors);
    EXPECT_TRUE(loadErrors.empty()) << loadErrors.lines().front();
    return prepareReportFrom(report, {});
}

// Starts inverted, so the first bar sets all four edges. With no bars it stays inverted, which is
// why callers check that `bars` is non-empty first.
struct Extent {
    double left = std::numeric_limits<double>::max(), right = std::numeric_limits<double>::lowest();
    double top = std::numeric_limits<double>::max(), bottom = std::numeric_limits<double>::lowest();
};

// The smallest rectangle around all bars.
Extent barExtent(const BarcodeContent& code)
{
    Extent e;
    for (const Rect& bar : code.bars) {
        e.left = std::min(e.left, bar.x);
        e.right = std::max(e.right, bar.right());
        e.top = std::min(e.top, bar.y);
        e.bottom = std::max(e.bottom, bar.bottom());
    }
    return e;
}

struct FitCase {
    const char* name;
    const char* attributes;  // besides Name, Top and Height
    double designLeft, designWidth;
    // The design-box edge (or centre) that the resized box keeps: left by default, right for
    // haRight, centre for haCenter.
    enum Anchor { LeftEdge, RightEdge, Centre } anchor;
};

TEST(BarcodeBox, LinearSymbolTakesItsNaturalWidth)
{
    const FitCase cases[] = {
        // The cheque's code: a design box far narrower than the symbol.
        {"Narrow", R"(Left="100" Width="110" BarType="bcCode93Extended" Text="KT-2025-000123")", 100, 110,
         FitCase::LeftEdge},
        {"Wide", R"(Left="100" Width="500" BarType="bcCode128" Text="AB12")", 100, 500, FitCase::LeftEdge},
        {"RightAligned",
         R"(Left="300" Width="110" BarType="bcCode93Extended" Text="KT-2025-000123" HAlign="haRight")", 300,
         110, FitCase::RightEdge},
        {"Centred", R"(Left="300" Width="110" BarType="bcCode39" Text="CENTRE-42" HAlign="haCenter")", 300,
         110, FitCase::Centre},
        {"Zoomed", R"(Left="100" Width="60" BarType="bcCode128" Text="ZOOM" Zoom="2")", 100, 60,
         FitCase::LeftEdge},
    };
    std::string views;
    double top = 0;
    for (const auto& c : cases) {
        // Views are 60 px high and 70 px apart (tops 0, 70, 140, ...), so no two share vertical
        // space.
        views += std::string("<TfrxBarCodeView Name=\"") + c.name + "\" Top=\"" + std::to_string(int(top)) +
                 "\" Height=\"60\" " + c.attributes + "/>\n";
        top += 70;
    }
    Outcome out = prepareViews(views);
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 1u);
    const auto& page = out.report.pages[0];

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = itemsNamed(page, c.name);
        ASSERT_EQ(items.size(), 1u);
        const PreparedItem& item = *items[0];
        ASSERT_TRUE(item.is<BarcodeContent>());
        const auto& code = item.as<BarcodeContent>();
        ASSERT_FALSE(code.bars.empty());

        // The box runs from the first bar's left edge to the last bar's right edge.
        const Extent bars = barExtent(code);
        // The box hugs the bars exactly on the left and right. Vertically the bars need only lie
        // inside it.
        EXPECT_NEAR(bars.left, item.box.x, 1e-6);
        EXPECT_NEAR(bars.right, item.box.right(), 1e-6);
        EXPECT_GE(bars.top, item.box.y - 1e-6);
        EXPECT_LE(bars.bottom, item.box.bottom() + 1e-6);
        // Only the width follows the symbol; the design height of 60 stays.
        EXPECT_DOUBLE_EQ(item.box.h, 60);

        const double designLeft = kLeft + c.designLeft;
        switch (c.anchor) {
        case FitCase::LeftEdge: EXPECT_NEAR(item.box.x, designLeft, 1e-6); break;
        // Example: RightAligned has design left 300 and width 110, so its box's right edge stays
        // at kLeft + 410 however wide the symbol is.
        case FitCase::RightEdge: EXPECT_NEAR(item.box.right(), designLeft + c.designWidth, 1e-6); break;
        case FitCase::Centre:
            EXPECT_NEAR(item.box.x + item.box.w / 2, designLeft + c.designWidth / 2, 1e-6);
            break;
        }

        // The human-readable text is whole and sits under the bars, inside the box.
        ASSERT_EQ(code.textLines.size(), 1u);
        const TextLine& line = code.textLines[0];
        EXPECT_GE(line.left, item.box.x - 1e-6);
        EXPECT_LE(line.left + line.width, item.box.right() + 1e-6);
        EXPECT_GT(line.baseline, bars.bottom);
    }

    // Figures the symbols have on their own: Code 93's 14 characters, two check
    // characters, start and stop are 9 modules each plus the termination bar.
    EXPECT_NEAR(itemsNamed(page, "Narrow")[0]->box.w, (14 + 2 + 2) * 9 + 1, 1e-6);
    // The human-readable text keeps the data as given, with no characters dropped to fit the
    // design width.
    EXPECT_EQ(itemsNamed(page, "Narrow")[0]->as<BarcodeContent>().textLines[0].text, "KT-2025-000123");
    // Natural length can shrink a box as well as widen it.
    EXPECT_LT(itemsNamed(page, "Wide")[0]->box.w, 500);
    // Zoom 2 makes the symbol longer than its 60 px design width.
    EXPECT_GT(itemsNamed(page, "Zoomed")[0]->box.w, 60);
}

// A 90° symbol runs down the page. Its width stays at the design 60 and its height takes the
// symbol's natural length, here the same 163 as the unturned Narrow case.
TEST(BarcodeBox, QuarterTurnedSymbolTakesItsNaturalHeight)
{
    Outcome out = prepareViews(
        R"(<TfrxBarCodeView Name="Upright" Left="100" Top="0" Width="60" Height="110" Rotation="90" BarType="bcCode93Extended" Text="KT-2025-000123"/>)");
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    const PreparedItem& item = *itemsNamed(out.report.pages.at(0), "Upright").at(0);
    EXPECT_NEAR(item.box.x, kLeft + 100, 1e-6);
    EXPECT_NEAR(item.box.y, kTop, 1e-6);
    EXPECT_DOUBLE_EQ(item.box.w, 60);
    EXPECT_NEAR(item.box.h, (14 + 2 + 2) * 9 + 1, 1e-6);
}

// An EAN-13 symbol cannot encode text that is not digits. No bars are produced, and the box stays
// at its design position and size, offset only by the margins.
TEST(BarcodeBox, DataTheSymbolCannotTakeKeepsTheDesignBox)
{
    Outcome out = prepareViews(
        R"(<TfrxBarCodeView Name="Bad" Left="100" Top="0" Width="110" Height="60" BarType="bcCodeEAN13" Text="not digits"/>)");
    const PreparedItem& item = *itemsNamed(out.report.pages.at(0), "Bad").at(0);
    EXPECT_EQ(item.box, (Rect{kLeft + 100, kTop, 110, 60}));
    ASSERT_TRUE(item.is<BarcodeContent>());
    EXPECT_TRUE(item.as<BarcodeContent>().bars.empty());
}

}  // namespace
}  // namespace pt::engine::layout::testing
