#include "base/markup.h"

#include <gtest/gtest.h>

namespace pt {
namespace {

TEST(EscapeXml, MarkupCharactersBecomeReferences)
{
    EXPECT_EQ(escapeXml("<a href=\"x\">Kas & Bank's</a>"),
              "&lt;a href=&quot;x&quot;&gt;Kas &amp; Bank&#39;s&lt;/a&gt;");
}

TEST(EscapeXml, WhatXmlCannotHoldIsReplacedOrDropped)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"a\xFF"
         "b",
         "a" + r + "b"},  // invalid byte
        {"a\xC3"
         "b",
         "a" + r + "b"},  // cut sequence
        {"a\xED\xB0\x80"
         "b",
         "a" + r + "b"},  // lone low surrogate
        {"a\xEF\xBF\xBE"
         "b\xEF\xBF\xBF",
         "a" + r + "b" + r},  // U+FFFE, U+FFFF
        {std::string("a\0b\x01"
                     "c\x1F"
                     "d",
                     7),
         "abcd"},  // C0 controls
        {"a\x7F"
         "b\xC2\x80"
         "c\xC2\x9F",
         "abc"},                             // DEL and C1
        {"tab\tLF\nCR\r", "tab\tLF\nCR\r"},  // allowed controls stay
        {"Rp\xC2\xA0\xE2\x82\xAC \xF0\x9F\x93\x88", "Rp\xC2\xA0\xE2\x82\xAC \xF0\x9F\x93\x88"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeXml(c.text), c.expected) << c.text;
}

// ASCII passes through in runs: every byte below 0x80, alone and in one string, gives
// what its character gives alone, and the escape goes to the end of what is there.
TEST(EscapeXml, EveryAsciiByteInARunAsAlone)
{
    std::string all, expected;
    for (int b = 0; b < 0x80; ++b) {
        const char c = char(b);
        std::string alone;
        switch (c) {
        case '&': alone = "&amp;"; break;
        case '<': alone = "&lt;"; break;
        case '>': alone = "&gt;"; break;
        case '"': alone = "&quot;"; break;
        case '\'': alone = "&#39;"; break;
        default:
            if ((b >= 0x20 && b < 0x7F) || c == '\t' || c == '\n' || c == '\r')
                alone = std::string(1, c);
        }
        EXPECT_EQ(escapeXml(std::string(1, c)), alone) << "byte " << b;
        all += c;
        all += "ab";
        expected += alone + "ab";
    }
    EXPECT_EQ(escapeXml(all), expected);
    std::string out = "kept<";
    appendEscapedXml(out, all);
    EXPECT_EQ(out, "kept<" + expected);
}

}  // namespace
}  // namespace pt
