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

}  // namespace
}  // namespace pt
