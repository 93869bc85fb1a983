/*
 * Checks that ByteBlocks keeps every appended byte in order however the pieces fall across block
 * ends, and that no block built from appended bytes grows past kBlockSize. Each case builds a
 * plain string from the same pieces and compares it with size(), empty() and joined(). The second
 * test mixes adopt() with append(): an adopted string stays one block, and appending goes on in a
 * fresh block after it.
 */
#include "base/byte_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pt {
namespace {

// Distinct bytes, so a piece out of place shows in the comparison.
std::string pattern(std::size_t size, char seed)
{
    std::string bytes(size, '\0');
    // With seed 1 the bytes run 1, 32, 63, and so on; 31 is odd, so no byte value repeats within
    // 256 consecutive positions.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 31);
    return bytes;
}

TEST(ByteBlocks, KeepsEveryByteInOrderWhateverThePieces)
{
    // The cases sit just under, on and just over block ends, so they exercise each way a piece can
    // split.
    constexpr std::size_t kBlock = ByteBlocks::kBlockSize;
    struct Case {
        const char* name;
        std::vector<std::size_t> appended;  // sizes of the pieces, in order
    };
    const Case cases[] = {
        {"nothing", {}},
        {"one small piece", {10}},
        {"exactly one block", {kBlock}},
        {"one byte past a block", {kBlock + 1}},
        {"pieces crossing block ends", {kBlock - 3, 7, kBlock, 2 * kBlock + 5}},
        {"empty pieces among others", {0, 5, 0, kBlock - 5, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBlocks blocks;
        std::string expected;
        // The seed goes up for each piece, so two neighbouring pieces of equal size still hold
        // different bytes.
        char seed = 1;
        for (std::size_t size : c.appended) {
            const std::string piece = pattern(size, seed++);
            blocks.append(piece);
            expected += piece;
        }
        EXPECT_EQ(blocks.size(), expected.size());
        EXPECT_EQ(blocks.empty(), expected.empty());
        EXPECT_EQ(blocks.joined(), expected);
        // This bound is checked on every block, so a case with no pieces checks nothing here.
        for (const std::string& block : blocks.blocks())
            EXPECT_LE(block.size(), kBlock);
    }
}

TEST(ByteBlocks, AdoptedPiecesStayWholeAndAppendingGoesOnAfterThem)
{
    const std::string big = pattern(3 * ByteBlocks::kBlockSize + 17, 3);
    // The constructor's string becomes the first block as it is, so the later append cannot extend
    // it.
    ByteBlocks blocks(std::string("head"));
    blocks.append("-tail of head");
    blocks.adopt(big);
    blocks.adopt({});  // adds no block
    blocks.append("after");

    // Exactly four blocks: big stays one block although it is 3 * kBlockSize + 17 bytes, and the
    // empty adopt adds none.
    ASSERT_EQ(blocks.blocks().size(), 4u);
    EXPECT_EQ(blocks.blocks()[0], "head");  // an adopted block takes no appended bytes
    EXPECT_EQ(blocks.blocks()[1], "-tail of head");
    EXPECT_EQ(blocks.blocks()[2], big);
    EXPECT_EQ(blocks.blocks()[3], "after");  // nor does the adopted piece take more
    EXPECT_EQ(blocks.joined(), "head-tail of head" + big + "after");
    EXPECT_EQ(blocks.size(), blocks.joined().size());
}

}  // namespace
}  // namespace pt
