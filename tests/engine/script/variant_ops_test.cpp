/*
 * Checks how script values convert to text, numbers, booleans and dates, and what the binary and
 * unary operators return, under Indonesian conventions: a comma as decimal separator and
 * day/month/year dates. The fixture fills one FormatSettings in SetUp and hands it by pointer to a
 * ValueRules, so every test reads the filled settings through `rules`. Most tests call one free
 * function per check and compare its Variant result exactly, type included.
 * NullsWithAndWithoutConversion builds a second ValueRules with the flag off to show that this
 * flag decides whether a null converts or passes through.
 */
#include "engine/script/variant_ops.h"

#include "base/errors.h"
#include "engine/format/date_time.h"
#include "../indonesian_conventions.h"
#include "engine/script/script_error.h"
#include "fake_context.h"

#include <gtest/gtest.h>

using namespace pt::engine;
using namespace pt::engine::script;

namespace {

class VariantOpsTest : public ::testing::Test {
protected:
    FormatSettings indonesian;
    // Going by NullsWithAndWithoutConversion, `true` makes null take part as zero or empty text,
    // where the flag off keeps null as the result.
    ValueRules rules{&indonesian, true};
    // `rules` holds only a pointer to `indonesian`, so filling the settings here, after
    // construction, still reaches every conversion.
    void SetUp() override { pt::engine::testing::applyIndonesianConventions(indonesian); }
};

TEST_F(VariantOpsTest, ToString)
{
    // Currency counts ten-thousandths: 12345000 prints as 1234,5 and -5 as -0,0005. DateTime 0 is
    // 30/12/1899. The second DateTime flag marks a time-only value, which prints only its time
    // even when it carries a day part such as 45886.
    const std::pair<Variant, const char*> cases[] = {
        {Variant{}, ""},
        {true, "True"},
        {false, "False"},
        {std::int64_t(-42), "-42"},
        {1234567.5, "1234567,5"},
        {0.1, "0,1"},
        {1e20, "1E20"},
        {Currency{12345000}, "1234,5"},
        {Currency{-5}, "-0,0005"},
        {"teks", "teks"},
        {encodeDate(2025, 8, 17), "17/08/2025"},
        {DateTime{encodeDate(2025, 8, 17).days + 0.5}, "17/08/2025 12:00:00"},
        {DateTime{0.75}, "18:00:00"},     // a time of day alone
        {DateTime{0}, "30/12/1899"},      // the number alone reads as the date
        {DateTime{0, true}, "00:00:00"},  // a time of day at midnight
        {DateTime{0.75, true}, "18:00:00"},
        {DateTime{45886.75, true}, "18:00:00"},  // a marked value shows its time only
        {timeOf(encodeDate(2025, 8, 17)), "00:00:00"},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(toString(value, rules), expected);
    }
}

TEST_F(VariantOpsTest, ToNumbers)
{
    EXPECT_EQ(toDouble(Variant("12,5"), rules), 12.5);
    EXPECT_EQ(toDouble(Variant(" 7 "), rules), 7.0);
    EXPECT_EQ(toDouble(Variant(""), rules), 0.0);
    EXPECT_EQ(toDouble(Variant(true), rules), -1.0);  // the platform's True is -1
    EXPECT_EQ(toDouble(Variant(Currency{25000}), rules), 2.5);
    EXPECT_EQ(toDouble(Variant(Null{}), rules), 0.0);
    EXPECT_THROW(toDouble(Variant("12.5"), rules), pt::EConvertError);   // "." is not the separator here
    EXPECT_THROW(toDouble(Variant("1.000"), rules), pt::EConvertError);  // nor are thousands
    // Halves round to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    EXPECT_EQ(toInteger(Variant(2.5), rules), 2);
    EXPECT_EQ(toInteger(Variant(3.5), rules), 4);
    EXPECT_EQ(toInteger(Variant(-2.5), rules), -2);
    // A leading "$" reads the rest as hexadecimal, so "$10" is 16.
    EXPECT_EQ(toInteger(Variant("$10"), rules), 16);
    // A double far outside the 64-bit range fails as an ExpressionError rather than as a
    // conversion error.
    EXPECT_THROW(toInteger(Variant(1e300), rules), ExpressionError);
    EXPECT_EQ(toCurrency(Variant(std::int64_t(3)), rules), Currency{30000});
    // 0.00005 becomes one ten-thousandth, the smallest Currency step.
    EXPECT_EQ(toCurrency(Variant(0.00005), rules), Currency{1});
    EXPECT_TRUE(toBoolean(Variant("TRUE"), rules));
    EXPECT_FALSE(toBoolean(Variant("false"), rules));
    // Any non-zero integer counts as true, not only -1.
    EXPECT_TRUE(toBoolean(Variant(std::int64_t(2)), rules));
    EXPECT_THROW(toBoolean(Variant("ya"), rules), pt::EConvertError);
    EXPECT_EQ(toDateTime(Variant("17/08/2025"), rules), encodeDate(2025, 8, 17));
    EXPECT_EQ(toDateTime(Variant(std::int64_t(2)), rules), DateTime{2});
}

struct OpCase {
    BinaryOp op;
    Variant left;
    Variant right;
    Variant expected;
};

TEST_F(VariantOpsTest, BinaryOperatorsKeepTheRightType)
{
    // The result type follows the operands. int+int stays int and int+double gives double.
    // Currency with int stays Currency but becomes double with a double. Numeric text turns into
    // int or double by its content. A date plus an int is a date, and two dates subtract to a day
    // count (28 for February 2025). Integer division and mod truncate toward zero: -9 div 4 is -2
    // and -9 mod 4 is -1. Text order is not byte order, and equality is case-sensitive.
    const OpCase cases[] = {
        {BinaryOp::Add, std::int64_t(2), std::int64_t(3), std::int64_t(5)},
        {BinaryOp::Add, std::int64_t(2), 0.5, 2.5},
        {BinaryOp::Add, Currency{10000}, std::int64_t(2), Currency{30000}},
        {BinaryOp::Multiply, Currency{15000}, std::int64_t(2), Currency{30000}},
        {BinaryOp::Add, Currency{10000}, 0.5, 1.5},
        {BinaryOp::Add, "a", "b", "ab"},
        {BinaryOp::Add, "2", std::int64_t(3), std::int64_t(5)},
        {BinaryOp::Add, "2,5", std::int64_t(1), 3.5},
        {BinaryOp::Add, encodeDate(2025, 12, 31), std::int64_t(1), encodeDate(2026, 1, 1)},
        {BinaryOp::Subtract, encodeDate(2025, 3, 1), encodeDate(2025, 2, 1), 28.0},
        {BinaryOp::Divide, std::int64_t(1), std::int64_t(4), 0.25},
        {BinaryOp::IntDiv, std::int64_t(-9), std::int64_t(4), std::int64_t(-2)},
        {BinaryOp::Mod, std::int64_t(-9), std::int64_t(4), std::int64_t(-1)},
        {BinaryOp::IntDiv, 9.6, std::int64_t(2), std::int64_t(5)},  // operands round first
        {BinaryOp::And, true, false, false},
        {BinaryOp::Or, true, false, true},
        {BinaryOp::Xor, true, true, false},
        {BinaryOp::And, std::int64_t(12), std::int64_t(10), std::int64_t(8)},
        {BinaryOp::Shl, std::int64_t(1), std::int64_t(70), std::int64_t(0)},
        {BinaryOp::Equal, std::int64_t(1), 1.0, true},
        {BinaryOp::Equal, Currency{10000}, std::int64_t(1), true},
        {BinaryOp::Less, "Z", "a", false},
        {BinaryOp::Less, "apel", "Jeruk", true},
        {BinaryOp::Less, "budi", "Budi", true},
        {BinaryOp::Less, std::int64_t(9), "10", true},  // text compared as a number
        {BinaryOp::GreaterEqual, encodeDate(2025, 1, 2), encodeDate(2025, 1, 1), true},
        {BinaryOp::NotEqual, "a", "A", true},
    };
    for (const auto& c : cases) {
        // The trace names both operands, since several cases share an operator.
        SCOPED_TRACE(::testing::PrintToString(c.left) + " op " + ::testing::PrintToString(c.right));
        EXPECT_EQ(applyBinary(c.op, c.left, c.right, rules), c.expected);
    }
}

TEST_F(VariantOpsTest, NullsWithAndWithoutConversion)
{
    ValueRules strict{&indonesian, false};
    // With the flag off, null swallows arithmetic and compares equal only to null, so null < 0 is
    // false too. With it on, null acts as 0 or as empty text.
    EXPECT_EQ(applyBinary(BinaryOp::Add, Variant{}, std::int64_t(1), strict), Variant{});
    EXPECT_EQ(applyBinary(BinaryOp::Add, Variant{}, std::int64_t(1), rules), Variant(1));
    EXPECT_EQ(applyBinary(BinaryOp::Add, Variant{}, "x", rules), Variant("x"));
    EXPECT_EQ(applyBinary(BinaryOp::Equal, Variant{}, Variant{}, strict), Variant(true));
    EXPECT_EQ(applyBinary(BinaryOp::Equal, Variant{}, std::int64_t(0), strict), Variant(false));
    EXPECT_EQ(applyBinary(BinaryOp::Less, Variant{}, std::int64_t(0), strict), Variant(false));
    EXPECT_EQ(applyBinary(BinaryOp::Equal, Variant{}, std::int64_t(0), rules), Variant(true));
    EXPECT_EQ(applyUnary(UnaryOp::Negate, Variant{}, strict), Variant{});
}

TEST_F(VariantOpsTest, UnaryOperators)
{
    EXPECT_EQ(applyUnary(UnaryOp::Not, true, rules), Variant(false));
    EXPECT_EQ(applyUnary(UnaryOp::Not, std::int64_t(0), rules), Variant(std::int64_t(-1)));
    EXPECT_EQ(applyUnary(UnaryOp::Negate, Currency{5}, rules), Variant(Currency{-5}));
    EXPECT_EQ(applyUnary(UnaryOp::Negate, "3", rules), Variant(std::int64_t(-3)));
    // Negating INT64_MIN has no 64-bit result, so it comes back as the double 2^63.
    EXPECT_EQ(applyUnary(UnaryOp::Negate, std::int64_t(INT64_MIN), rules), Variant(9223372036854775808.0));
}

TEST_F(VariantOpsTest, FaultsOfOperators)
{
    EXPECT_THROW(applyBinary(BinaryOp::Divide, std::int64_t(1), 0.0, rules), DivisionByZero);
    EXPECT_THROW(applyBinary(BinaryOp::Mod, std::int64_t(1), std::int64_t(0), rules), DivisionByZero);
    // INT64_MIN div -1 overflows the same way and also comes back as a double.
    EXPECT_EQ(applyBinary(BinaryOp::IntDiv, std::int64_t(INT64_MIN), std::int64_t(-1), rules),
              Variant(9223372036854775808.0));
    // Text that is not a number and a Blob cannot take part in arithmetic, so both fail as
    // conversion errors.
    EXPECT_THROW(applyBinary(BinaryOp::Add, "abc", std::int64_t(1), rules), pt::EConvertError);
    EXPECT_THROW(applyBinary(BinaryOp::Add, Blob{"x"}, std::int64_t(1), rules), pt::EConvertError);
}

TEST_F(VariantOpsTest, HideZerosTest)
{
    // Zero of each numeric type counts, and so does null. False and a small non-zero double do
    // not.
    EXPECT_TRUE(isZeroOrEmpty(Variant(std::int64_t(0))));
    EXPECT_TRUE(isZeroOrEmpty(Variant(0.0)));
    EXPECT_TRUE(isZeroOrEmpty(Variant(Currency{})));
    EXPECT_TRUE(isZeroOrEmpty(Variant{}));
    EXPECT_FALSE(isZeroOrEmpty(Variant(0.001)));
    EXPECT_FALSE(isZeroOrEmpty(Variant(false)));
}

}  // namespace
