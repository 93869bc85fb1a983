/*
 * Checks two parsers: fieldTypeOfDeclaration maps a declared SQL column type to an engine
 * FieldType, and parseIsoDateTime turns ISO date and time text into days counted from 1899-12-30,
 * with the time of day as a fraction. The date parser returns an empty result for text that is no
 * valid date or time, and the tests dereference only after checking for a value.
 */
#include "data/column_values.h"

#include <gtest/gtest.h>

namespace pt::data {
namespace {

using engine::FieldType;

// Case does not matter, size arguments and a space before them are ignored, NUMERIC and DECIMAL
// give Float while only MONEY gives Currency, and an empty declaration gives Unknown.
TEST(FieldTypeOfDeclaration, FollowsTheDeclaredType)
{
    const struct {
        const char* declared;
        FieldType type;
    } cases[] = {
        {"", FieldType::Unknown},
        {"INTEGER", FieldType::Integer},
        {"bigint", FieldType::Integer},
        {"VARCHAR(10)", FieldType::String},
        {"nvarchar (255)", FieldType::String},
        {"TEXT", FieldType::String},
        {"CLOB", FieldType::String},
        {"BLOB", FieldType::Blob},
        {"REAL", FieldType::Float},
        {"DOUBLE PRECISION", FieldType::Float},
        {"NUMERIC(18,2)", FieldType::Float},
        {"DECIMAL", FieldType::Float},
        {"MONEY", FieldType::Currency},
        {"DATE", FieldType::DateTime},
        {"datetime", FieldType::DateTime},
        {"TIMESTAMP", FieldType::DateTime},
        {"TIME", FieldType::DateTime},
        {"BOOLEAN", FieldType::Boolean},
        {"BIT", FieldType::Boolean},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fieldTypeOfDeclaration(c.declared), c.type) << c.declared;
}

// Worked values: 1900-01-01 is 2 days after 1899-12-30; 12:00 adds 0.5 and 18:00 adds 0.75;
// fractional seconds count too, as 6 hours and 0.5 s add (21600 + 0.5) / 86400; a time alone
// counts from day 0, and dates before the epoch give negative days.
TEST(ParseIsoDateTime, GivesDaysSince1899_12_30)
{
    const struct {
        const char* text;
        double days;
    } cases[] = {
        {"1899-12-30", 0},
        {"1900-01-01", 2},
        {"2024-01-01", 45292},
        {"2024-02-29 12:00", 45351.5},
        {"2024-02-29T18:00:00", 45351.75},
        {"2000-01-01 06:00:00.5", 36526 + (6 * 3600 + 0.5) / 86400.0},
        {"12:00", 0.5},
        {"1600-03-01", -109511},
    };
    for (const auto& c : cases) {
        const auto days = parseIsoDateTime(c.text);
        // ASSERT stops the test at the first text that fails to parse, before *days is read.
        ASSERT_TRUE(days) << c.text;
        EXPECT_DOUBLE_EQ(*days, c.days) << c.text;
    }
}

TEST(ParseIsoDateTime, RejectsWhatIsNoDate)
{
    // Refused: empty text, a year alone, month 13, hour 25, trailing characters after a date,
    // letters, and minute 60.
    for (const char* text : {"", "2024", "2024-13-01", "2024-01-01 25:00", "2024-01-01x", "abc", "12:60"})
        EXPECT_FALSE(parseIsoDateTime(text)) << text;
}

}  // namespace
}  // namespace pt::data
