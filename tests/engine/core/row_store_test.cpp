/*
 * Tests RowStore, which packs rows of Variant values into fixed-size blocks, and MemoryDataset, a
 * cursor over in-memory rows. One test appends rows of every value kind and reads them back in
 * reverse to show random access. Another checks how rows spread over blocks, including a row
 * larger than a block. The last charges a MemoryBudget, expects a row that would exceed it to be
 * refused, and expects the whole charge back once the store, moved or not, is destroyed.
 */
#include "engine/core/dataset.h"
#include "engine/core/row_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace pt::engine {
namespace {

// Equal values of the same type; DateTime's own equality ignores the time-of-day mark.
void expectSame(const Variant& expected, const Variant& actual)
{
    // ASSERT returns on a type mismatch, so get<DateTime> below never reads the wrong alternative.
    ASSERT_EQ(expected.type(), actual.type());
    EXPECT_EQ(expected, actual);
    if (expected.is<DateTime>()) {
        EXPECT_EQ(expected.get<DateTime>().timeOfDay, actual.get<DateTime>().timeOfDay);
    }
}

TEST(RowStore, EveryKindOfValueComesBackAsItWent)
{
    const std::string longText(70000, 'x');  // longer than a one-byte length
    // Covers null, both booleans, the int64 extremes, negative zero, infinity, currency below and
    // at scale, empty strings, strings with an embedded NUL, a binary blob, dates with and without
    // the time-of-day mark, and an empty row.
    const std::vector<std::vector<Variant>> rows = {
        {Variant(), true, false, std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min(),
         std::numeric_limits<std::int64_t>::max()},
        {0.1, -0.0, std::numeric_limits<double>::infinity(), Currency{-123456789}, Currency{kCurrencyScale}},
        {std::string(), std::string("Belanja Pegawai"), longText, std::string("a\0b", 3),
         Blob{std::string("\x89PNG\0", 5)}},
        {DateTime{45292.5, false}, DateTime{0, true}, DateTime{0.75, true}},
        {},
    };
    RowStore store;
    for (const auto& row : rows)
        store.append(row);
    ASSERT_EQ(store.size(), rows.size());
    // back starts with a stale value, so read must replace the vector's contents, not append to
    // them.
    std::vector<Variant> back{Variant("left over")};
    // r-- > 0 runs r from size-1 down to 0 without the unsigned index wrapping below zero.
    for (std::size_t r = rows.size(); r-- > 0;) {  // any order
        SCOPED_TRACE(r);
        store.read(r, back);
        ASSERT_EQ(back.size(), rows[r].size());
        for (std::size_t i = 0; i < back.size(); ++i)
            expectSame(rows[r][i], back[i]);
    }
}

TEST(RowStore, RowsFillBlocksAndALongRowTakesOneOfItsOwn)
{
    RowStore store;
    const std::string text(1000, 'r');
    // A single string longer than a whole block, which must still be stored and read back intact.
    const std::string huge(RowStore::kBlockSize + 10, 'h');
    for (int i = 0; i < 3000; ++i)  // about 3 MB: several blocks
        store.append(std::vector<Variant>{std::int64_t{i}, text});
    store.append(std::vector<Variant>{huge});
    store.append(std::vector<Variant>{std::string("after")});

    std::vector<Variant> row;
    // Spot-checks the first and last ordinary rows and two neighbours in the middle.
    for (int i : {0, 1047, 1048, 2999}) {
        store.read(static_cast<std::size_t>(i), row);
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[0].get<std::int64_t>(), i);
        EXPECT_EQ(row[1].get<std::string>(), text);
    }
    // Row 3000 is the oversized one. Row 3001 shows that appending and reading carry on normally
    // after it.
    store.read(3000, row);
    EXPECT_EQ(row.at(0).get<std::string>(), huge);
    store.read(3001, row);
    EXPECT_EQ(row.at(0).get<std::string>(), "after");
    // Packed: little more than the bytes themselves.
    EXPECT_LT(store.bytes(), 3000 * 1010 + huge.size() + 2 * RowStore::kBlockSize);
}

TEST(MemoryDataset, ReadsTheCurrentRowAndWalksAgain)
{
    // Two fields, a string and an integer; the second row's integer is null.
    MemoryDataset data({{"kode", FieldType::String}, {"nilai", FieldType::Integer}},
                       {{std::string("5.1"), std::int64_t{10}}, {std::string("5.2"), Variant()}});
    std::vector<std::string> seen;
    // The second walk shows that first() rewinds the cursor after eof.
    for (int walk = 0; walk < 2; ++walk)
        for (data.first(); !data.eof(); data.next())
            seen.push_back(
                data.value(0).get<std::string>() + "=" +
                (data.value(1).isNull() ? "null" : std::to_string(data.value(1).get<std::int64_t>())));
    EXPECT_EQ(seen, (std::vector<std::string>{"5.1=10", "5.2=null", "5.1=10", "5.2=null"}));
    EXPECT_TRUE(data.value(0).isNull());  // past the end
    data.first();
    EXPECT_TRUE(data.value(7).isNull());  // no such field
}

TEST(RowStore, ChargesItsBlocksAndIndexBeforeTheyGrow)
{
    // Enough for two blocks plus 4096 bytes of slack.
    MemoryBudget budget(2 * RowStore::kBlockSize + 4096);
    const std::vector<Variant> row{std::string(RowStore::kBlockSize / 2, 'x')};
    {
        RowStore rows(&budget);
        rows.append(row);
        rows.append(row);  // a second block: the first holds one row of half its size
        EXPECT_GE(budget.used(), rows.bytes());
        // A third half-block row needs a third block, which the budget cannot cover, so append
        // throws.
        EXPECT_THROW(rows.append(row), MemoryBudgetExceeded);
        EXPECT_EQ(rows.size(), 2u) << "a refused row is not stored";
        std::vector<Variant> values;
        rows.read(1, values);
        EXPECT_EQ(values, row);
        // The moved-to store now carries the charge, and its destruction at the end of the scope
        // must bring used() back to zero.
        RowStore moved = std::move(rows);
        EXPECT_EQ(moved.size(), 2u);
    }
    EXPECT_EQ(budget.used(), 0u) << "the rows give their charge back when they go";
}

}  // namespace
}  // namespace pt::engine
