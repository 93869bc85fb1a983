/*
 * Checks StyleTable::cellFormat, which gives each cell style an index. Styles equal in value share
 * one index even when their font and strokes are separate objects. Each single change to a part
 * the markup shows gets an index of its own, and asking for the first style again still gives its
 * old index. StyleParts builds a fully set style whose pointers refer to its own members.
 */
#include "engine/export/xlsx/style_table.h"

#include <gtest/gtest.h>

#include <functional>

namespace pt::engine::xlsx {
namespace {

// A style with every part set, built from its own font and strokes.
struct StyleParts {
    FontSpec font;
    Stroke left, top, right, bottom;
    CellStyle style;

    // Only the bottom stroke gets a width, so the four sides are not all equal.
    StyleParts()
    {
        font.family = "Arial";
        font.size = 9;
        bottom.width = 2;
        style.font = &font;
        style.fill = Color::rgb(200, 200, 200);
        style.left = &left;
        style.top = &top;
        style.right = &right;
        style.bottom = &bottom;
        style.hAlign = HAlign::Right;
        style.vAlign = VAlign::Center;
        style.numberFormat = "#,##0";
    }
    // A copy's style would still point at the original's font and strokes, so copying is deleted.
    StyleParts(const StyleParts&) = delete;
};

TEST(StyleTable, EqualValuesShareAFormatWhereverTheyLive)
{
    StyleTable table;
    // a and b are separate objects with equal values: the index must follow the values, not the
    // addresses.
    StyleParts a, b;
    const std::size_t first = table.cellFormat(a.style);
    EXPECT_NE(first, 0u);  // 0 is the General format the table starts with
    EXPECT_EQ(table.cellFormat(b.style), first);
    EXPECT_EQ(table.cellFormat(a.style), first);
    // The default style, with no font and no sides, gets one index too when asked for twice.
    EXPECT_EQ(table.cellFormat(CellStyle{}), table.cellFormat(CellStyle{}));
}

// Each value that shows in the markup gives a format of its own, also after the style
// it differs from was asked for before.
TEST(StyleTable, EachValueThatShowsMakesAnotherFormat)
{
    struct Case {
        const char* what;
        std::function<void(StyleParts&)> change;
    };
    // Each case changes exactly one part of an otherwise identical style, including turning a
    // pointer to null or emptying the number format.
    const Case cases[] = {
        {"font family", [](StyleParts& p) { p.font.family = "Times New Roman"; }},
        {"font size", [](StyleParts& p) { p.font.size = 10; }},
        {"bold", [](StyleParts& p) { p.font.bold = true; }},
        {"italic", [](StyleParts& p) { p.font.italic = true; }},
        {"underline", [](StyleParts& p) { p.font.underline = true; }},
        {"strikeout", [](StyleParts& p) { p.font.strikeout = true; }},
        {"font colour", [](StyleParts& p) { p.font.color = Color::rgb(255, 0, 0); }},
        {"no font", [](StyleParts& p) { p.style.font = nullptr; }},
        {"fill", [](StyleParts& p) { p.style.fill = Color::rgb(0, 0, 255); }},
        {"no fill", [](StyleParts& p) { p.style.fill = Color::none(); }},
        {"left side gone", [](StyleParts& p) { p.style.left = nullptr; }},
        {"top side gone", [](StyleParts& p) { p.style.top = nullptr; }},
        {"right side gone", [](StyleParts& p) { p.style.right = nullptr; }},
        {"bottom side gone", [](StyleParts& p) { p.style.bottom = nullptr; }},
        {"side colour", [](StyleParts& p) { p.top.color = Color::rgb(0, 128, 0); }},
        {"side weight", [](StyleParts& p) { p.left.width = 3; }},
        {"side dash", [](StyleParts& p) { p.right.style = LineStyle::Dot; }},
        {"horizontal alignment", [](StyleParts& p) { p.style.hAlign = HAlign::Center; }},
        {"vertical alignment", [](StyleParts& p) { p.style.vAlign = VAlign::Bottom; }},
        {"wrap", [](StyleParts& p) { p.style.wrap = true; }},
        {"rotation", [](StyleParts& p) { p.style.textRotation = 90; }},
        {"number format", [](StyleParts& p) { p.style.numberFormat = "0.00"; }},
        {"no number format", [](StyleParts& p) { p.style.numberFormat.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table for each case, so the indexes start from the same point.
        StyleTable table;
        StyleParts base, changed;
        c.change(changed);
        // The base is asked for first, then the changed style. Asking for each again afterwards
        // must return its first index, whatever the order.
        const std::size_t before = table.cellFormat(base.style);
        const std::size_t other = table.cellFormat(changed.style);
        EXPECT_NE(other, before);
        EXPECT_EQ(table.cellFormat(base.style), before);
        EXPECT_EQ(table.cellFormat(changed.style), other);
    }
}

}  // namespace
}  // namespace pt::engine::xlsx
