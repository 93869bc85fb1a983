/*
 * Tests cellPieces, which cuts text into pieces of at most a limit of characters. A character
 * beyond U+FFFF counts as two, and a UTF-8 sequence is never split. Parameterized cases give the
 * expected pieces for small limits. A separate test checks the limit used when none is passed,
 * 32767.
 */
#include "engine/export/xlsx/cell_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pt::engine::xlsx {
namespace {

struct PiecesCase {
    const char* what;
    std::string text;
    std::size_t limit;
    std::vector<std::string> pieces;
};

// gtest names each parameterized case by its label instead of dumping its fields.
void PrintTo(const PiecesCase& c, std::ostream* os) { *os << c.what; }

class CellPieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(CellPieces, CutsAtTheLimitAndNeverInsideACharacter)
{
    const PiecesCase& c = GetParam();
    const std::vector<std::string_view> pieces = cellPieces(c.text, c.limit);
    EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), c.pieces);
}

const std::string kEuro = "\xE2\x82\xAC";       // one unit, three bytes
const std::string kEmoji = "\xF0\x9F\x93\x84";  // two units, four bytes

INSTANTIATE_TEST_SUITE_P(
    Texts, CellPieces,
    ::testing::Values(
        PiecesCase{"empty", "", 3, {""}}, PiecesCase{"within", "abc", 3, {"abc"}},
        PiecesCase{"one beyond", "abcd", 3, {"abc", "d"}},
        PiecesCase{"several", "abcdefgh", 3, {"abc", "def", "gh"}},
        // Bytes are no measure: three euro signs are three characters.
        PiecesCase{"multi-byte characters", kEuro + kEuro + kEuro + kEuro, 3, {kEuro + kEuro + kEuro, kEuro}},
        // A character beyond U+FFFF counts twice and stays whole.
        PiecesCase{"a pair at the cut", "ab" + kEmoji + "c", 3, {"ab", kEmoji + "c"}},
        PiecesCase{"pairs only", kEmoji + kEmoji + kEmoji, 4, {kEmoji + kEmoji, kEmoji}}));

TEST(CellPieces, ASheetCellHoldsAtMost32767Characters)
{
    // 100000 = 3*32767 + 1699, so four pieces are expected, the last of 1699; text of exactly
    // 32767 stays one piece.
    const std::string text(100000, 'x');
    const std::vector<std::string_view> pieces = cellPieces(text);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].size(), 32767u);
    EXPECT_EQ(pieces[1].size(), 32767u);
    EXPECT_EQ(pieces[2].size(), 32767u);
    EXPECT_EQ(pieces[3].size(), 100000u - 3 * 32767);
    EXPECT_EQ(cellPieces(std::string(32767, 'x')).size(), 1u);
}

}  // namespace
}  // namespace pt::engine::xlsx
