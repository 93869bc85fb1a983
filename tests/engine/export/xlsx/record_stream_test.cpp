// Item records packed as variable-length numbers and texts packed in blocks: what
// goes in comes back, across block ends and at the largest values.

#include "engine/export/xlsx/record_stream.h"
#include "engine/export/xlsx/text_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace pt::engine::xlsx {
namespace {

TEST(RecordStream, ValuesComeBackInOrderFromEveryRecordStart)
{
    // The edges sit at and beside powers of two: 127/128 around 2^7, 16383/16384 around 2^14, then
    // 2^21, the 32-bit maximum and the value after it, and the 64-bit maximum.
    const std::vector<std::uint64_t> edges = {
        0,     1,        127,         128,          16383,
        16384, 1u << 21, 0xFFFFFFFFu, 0x100000000u, std::numeric_limits<std::uint64_t>::max()};
    RecordStream stream;
    std::vector<RecordStream::Position> starts;
    std::vector<std::vector<std::uint64_t>> written;
    // enough records of up to 70 bytes to fill more than two blocks
    for (std::uint64_t i = 0; written.size() < 100000; ++i) {
        // a and c cycle through the edges at strides 1 and 7 (i = 3 gives edges 3 and 1), b counts
        // up, and the seventh value is i % 3.
        const std::uint64_t a = edges[i % edges.size()], b = i, c = edges[(i * 7) % edges.size()];
        // The start is taken before the append, so it points at the record's first value.
        starts.push_back(stream.end());
        stream.append({a, b, c, a, b, c, i % 3});
        written.push_back({a, b, c, a, b, c, i % 3});
    }
    ASSERT_GE(stream.end().block, 1u) << "the records span two blocks";
    std::size_t firstOfSecondBlock = 0;
    while (starts[firstOfSecondBlock].block == 0)
        ++firstOfSecondBlock;
    // Readers start at the first record, the second, five records before the second block so their
    // reading crosses the block end, and the last record. Each checks up to 20000 records.
    for (const std::size_t record :
         {std::size_t(0), std::size_t(1), firstOfSecondBlock - 5, std::size_t(99999)}) {
        RecordStream::Reader reader(stream, starts[record]);
        for (std::size_t r = record; r < std::min(record + 20000, written.size()); ++r)
            for (const std::uint64_t v : written[r])
                ASSERT_EQ(reader.next(), v) << "record " << r << " read from record " << record;
    }
    // A reader placed at end() has nothing left to read: next must throw.
    RecordStream::Reader tail(stream, stream.end());
    EXPECT_ANY_THROW(tail.next()) << "nothing after the last record";
}

TEST(TextArena, TextsKeepTheirBytesWhileMoreAreAdded)
{
    TextArena arena;
    // Text sizes are set against kBlockSize (empty, a quarter block plus one, three short of a
    // block) and added three rounds over, so the adds run across block ends.
    const std::vector<std::string> texts = {
        "",
        "Belanja Jasa",
        std::string(TextArena::kBlockSize / 4 + 1, 'x'),
        "\xE2\x82\xAC 1.000",
        std::string(TextArena::kBlockSize - 3, 'y'),
        "z",
    };
    std::vector<std::string_view> views;
    for (int round = 0; round < 3; ++round)
        for (const std::string& text : texts)
            views.push_back(arena.add(text));
    // Views taken early must still match their texts after every later add.
    for (std::size_t i = 0; i < views.size(); ++i)
        EXPECT_TRUE(views[i] == texts[i % texts.size()]) << "text " << i;
}

}  // namespace
}  // namespace pt::engine::xlsx
