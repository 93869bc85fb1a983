/*
 * Checks singleLine, which makes text safe to show on one line by putting a replacement character
 * in place of each line break, tab, other control character, line or paragraph separator and
 * malformed UTF-8 sequence. Ordinary text, multibyte characters included, must come back
 * unchanged.
 */
#include "base/single_line.h"

#include <gtest/gtest.h>

namespace pt {
namespace {

// The replacement character as UTF-8 bytes, used both to build expected results and as input.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(SingleLine, EveryLineBreakingOrHiddenCharacterBecomesTheReplacementCharacter)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::string r = kReplacement;
    // A CRLF pair gives two replacements, one per character; an overlong two-byte form gives a
    // single one, while a truncated sequence gives one per byte.
    const Case cases[] = {
        {"nosuch\n/home/user/fake-report.pdf", "nosuch" + r + "/home/user/fake-report.pdf"},
        {"r\r\nfake.pdf", "r" + r + r + "fake.pdf"},
        {"a\tb", "a" + r + "b"},
        {std::string("a\0b", 3), "a" + r + "b"},
        {"a\x1B[2Kb", "a" + r + "[2Kb"},  // terminal escape
        {"a\x7F"
         "b",
         "a" + r + "b"},  // DEL
        {"a\xC2\x85"
         "b\xC2\x9F",
         "a" + r + "b" + r},  // C1: NEL and the last one
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a" + r + "b" + r},  // line and paragraph separators
        {"a\xFF"
         "b\xC0\xAF",
         "a" + r + "b" + r},  // invalid bytes, overlong form
        {"a\xED\xA0\x80"
         "b",
         "a" + r + "b"},                   // encoded surrogate
        {"cut \xE2\x82", "cut " + r + r},  // truncated sequence: each byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(singleLine(c.text), c.expected) << c.text;
}

TEST(SingleLine, OrdinaryTextStaysAsItIs)
{
    // Each entry is copied into a std::string; the last one checks that a replacement character
    // already in the text is kept as it is.
    for (const std::string text :
         {"", "C:\\Laporan\\r.pdf", "EFCreateError: Cannot create file \"/x\". File exists",
          "Laporan \xE2\x80\x93 2025 Rp\xC2\xA0\xE2\x82\xAC \xF0\x9F\x93\x88", "\xC2\xA0\xC2\xA1",
          kReplacement.c_str()})
        EXPECT_EQ(singleLine(text), text);
}

}  // namespace
}  // namespace pt
