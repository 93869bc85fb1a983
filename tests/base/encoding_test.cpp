#include "base/encoding.h"

#include <gtest/gtest.h>

namespace pt {
namespace {

TEST(Encoding, TextFileByByteOrderMark)
{
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBFSELECT 'Rp'", "SELECT 'Rp'"},
        // marked UTF-8 with bytes that are not UTF-8: each bad sequence is U+FFFD
        {"\xEF\xBB\xBF'Rp\xDC' :ID", "'Rp\xEF\xBF\xBD' :ID"},
        {"\xEF\xBB\xBF\xC3", "\xEF\xBF\xBD"},
        {"\xEF\xBB\xBF\xED\xA0\x80x", "\xEF\xBF\xBDx"},  // an encoded surrogate
        {std::string("\xFF\xFE"
                     "S\0\xE9\0",
                     6),
         "S\xC3\xA9"},
        {std::string("\xFE\xFF"
                     "\0S\0\xE9",
                     6),
         "S\xC3\xA9"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},    // valid UTF-8 without a mark stays UTF-8
        {"caf\xE9", "caf\xC3\xA9"},        // anything else is Windows-1252
        {"\x80 100", "\xE2\x82\xAC 100"},  // the euro sign of 1252
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeTextFile(c.bytes), c.expected);
}

TEST(Encoding, CodePagesOfFontCharsets)
{
    EXPECT_EQ(codePageToUtf8("\xCF\xF0\xE8", codePageOfCharset(204)), "\xD0\x9F\xD1\x80\xD0\xB8");
    EXPECT_EQ(codePageToUtf8("\xFD", codePageOfCharset(162)), "\xC4\xB1");  // dotless i
    EXPECT_EQ(codePageOfCharset(77), 0);
}

TEST(Encoding, Utf8Validation)
{
    EXPECT_TRUE(isValidUtf8("plain"));
    EXPECT_TRUE(isValidUtf8("\xE2\x82\xAC"));
    EXPECT_FALSE(isValidUtf8("\xE2\x82"));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // surrogate
}

}  // namespace
}  // namespace pt
