// A memo that shows one number or date alone keeps the value and the sheet code that
// shows it the same way, so a workbook cell holds a number or a date, not text.

#include "layout_helpers.h"

#include <gtest/gtest.h>

#include <optional>

namespace pt::engine::layout::testing {
namespace {

std::shared_ptr<MemoryDataset> sheetRows()
{
    const DateTime day{45730};               // 2025-03-14
    const DateTime stamp{45730.5729166667};  // 13:45
    return table(
        {{"n", FieldType::Integer},
         {"amount", FieldType::Float},
         {"nama", FieldType::String},
         {"big", FieldType::Integer},
         {"tanggal", FieldType::DateTime},
         {"stamp", FieldType::DateTime},
         {"s_amount", FieldType::String},
         {"s_day", FieldType::String}},
        {{Variant(1234), Variant(897416.5), Variant("Belanja"), Variant(std::int64_t(123456789012345)),
          Variant(day), Variant(stamp), Variant("1500.5"), Variant("14/03/2025")},
         {Variant(1234), Variant(-2.25), Variant("Gaji"), Variant(std::int64_t(7)), Variant(day),
          Variant(stamp), Variant("lima"), Variant("kemarin")}});
}

TEST(SheetValue, OneValueAloneKeepsItsNumberAndSheetCode)
{
    Outcome out = prepareFixture("sheet_values.fr3", {{"frxDsReport1", sheetRows()}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    struct Case {
        const char* memo;
        const char* text;
        std::optional<double> number;
        const char* format;
    };
    const Case cases[] = {
        {"Count", "1234", 1234, ""},
        {"Amount", "897,416.50", 897416.5, "#,##0.00"},
        {"Picture", "897,416.5", 897416.5, "#,##0.0"},
        {"Inline", "897,417", 897416.5, "#,##0"},
        {"Padded", " 1234", 1234, ""},
        {"Labelled", "Total: 1234", std::nullopt, ""},
        {"TwoValues", "12341234", std::nullopt, ""},
        {"Name", "Belanja", std::nullopt, ""},
        // General would show 1.23457E+14.
        {"Big", "123456789012345", 123456789012345.0, "0"},
        {"Day", "14/03/2025", 45730, "dd\"/\"mm\"/\"yyyy"},
        {"LongDay", "14 March 2025", 45730, "dd\" \"mmmm\" \"yyyy"},
        {"Stamp", "14/03/2025 13:45:00", 45730.5729166667, "dd\"/\"mm\"/\"yyyy\" \"hh\":\"mm\":\"ss"},
        {"Clock", "01:45 PM", 45730.5729166667, "hh\":\"mm\" \"AM/PM"},
        // No sheet code shows milliseconds, a Boolean text or hexadecimal digits.
        {"Millis", "13:45:00.000", std::nullopt, ""},
        {"Flag", "Ya", std::nullopt, ""},
        {"Hex", "4D2", std::nullopt, ""},
        // Text fields under a number or date format: the value read from the text.
        {"TextAmount", "1,500.50", 1500.5, "#,##0.00"},
        {"TextDay", "14.03.2025", 45730, "dd\".\"mm\".\"yyyy"},
    };
    const PreparedPage& page = out.report.pages.at(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memo);
        const auto items = itemsNamed(page, c.memo);
        ASSERT_EQ(items.size(), 2u);
        const auto& content = items[0]->as<TextContent>();
        EXPECT_EQ(textOf(*items[0]), c.text);
        ASSERT_EQ(content.number.has_value(), c.number.has_value());
        if (c.number) {
            EXPECT_DOUBLE_EQ(*content.number, *c.number);
        }
        EXPECT_EQ(content.numberFormat, c.format);
    }
    // Texts that read as no number or date stay texts.
    for (const char* name : {"TextAmount", "TextDay"}) {
        const auto items = itemsNamed(page, name);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_FALSE(items[1]->as<TextContent>().number.has_value()) << name << ": " << textOf(*items[1]);
    }
    // The second row's repeated count is shown as nothing: its cell holds nothing either.
    const auto repeated = itemsNamed(page, "Repeated");
    ASSERT_EQ(repeated.size(), 2u);
    EXPECT_EQ(repeated[0]->as<TextContent>().number, std::optional<double>(1234));
    EXPECT_EQ(textOf(*repeated[1]), "");
    EXPECT_FALSE(repeated[1]->as<TextContent>().number.has_value());
}

}  // namespace
}  // namespace pt::engine::layout::testing
