// Attribute values: text decoding, numbers, booleans and colours as templates write them.

#include "engine/model/appearance.h"
#include "engine/model/text_decoding.h"
#include "engine/model/value_parsing.h"

#include <gtest/gtest.h>

#include <optional>

namespace pt::engine::model {
namespace {

using engine::Color;

// Well-formed references, whether named or numeric in decimal or hex with either x or X, become
// their characters in UTF-8. Anything that is not a complete, valid reference is copied through
// unchanged: a bare ampersand, an unknown name, an empty or non-hex number, zero, or a trailing
// ampersand.
TEST(UnescapeXml, ReferencesAndWhatIsNoReference)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a&#13;&#10;b", "a\r\nb"},
        {"&#34;q&#34; &#60;x&#62;", "\"q\" <x>"},
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"&#x41;&#X42;&#1080;", "AB\xD0\xB8"},
        {"AT&T & co", "AT&T & co"},
        {"&unknown; &#; &#xZZ; &#0;", "&unknown; &#; &#xZZ; &#0;"},
        {"&#55296;", "&#55296;"},  // a lone surrogate is no character
        {"trailing &", "trailing &"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(unescapeXml(input), expected) << input;
}

// Bytes that already form valid UTF-8 are returned as they are, whatever code page is passed.
// Other bytes are converted from the given code page. The third case shows that numeric references
// are resolved in the same call as the code page conversion.
TEST(DecodeAttributeValue, Utf8KeptElseTheCodePage)
{
    EXPECT_EQ(decodeAttributeValue("\xD0\x98\xD1\x82\xD0\xBE\xD0\xB3\xD0\xBE", 1251), "Итого");
    EXPECT_EQ(decodeAttributeValue("\xC8\xF2\xEE\xE3\xEE", 1251), "Итого");
    EXPECT_EQ(decodeAttributeValue("\xC8\xF2\xEE\xE3\xEE&#13;&#10;", 1251), "Итого\r\n");
    EXPECT_EQ(decodeAttributeValue("C\xE1lculo", 1252), "Cálculo");
    EXPECT_EQ(decodeAttributeValue("C\xE1lculo", 0), "Cálculo");  // no code page: Western
}

// Returns the code page that a file's non-UTF-8 bytes need, or 0 when none is needed. An explicit
// windows-1250 or CP1254 declaration is taken as written, in double or single quotes. A utf-8
// declaration counts only if the bytes really are UTF-8; otherwise the code page is chosen from
// the bytes themselves.
TEST(GuessFileCodePage, FromTheDeclarationOrTheBytes)
{
    const std::pair<std::string, int> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a b=\"\xC8\xF2\xEE\xE3\xEE \xEF\xEE\"/>", 1251},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a b=\"Relat\xF3rio C\xE1lculo\"/>", 1252},
        {"<?xml version=\"1.0\" encoding=\"windows-1250\"?><a b=\"\xC8\"/>", 1250},
        {"<?xml version='1.0' encoding='CP1254'?><a/>", 1254},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a b=\"\xD0\x98\xD1\x82\xD0\xBE\"/>", 0},
        {"<a b=\"plain\"/>", 0},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(guessFileCodePage(bytes), expected) << bytes;
}

// Comma and dot are both accepted as the decimal separator, and surrounding spaces are ignored. A
// second separator, a unit suffix, nan or a value out of double range makes the parse fail.
TEST(ParseNumber, EitherDecimalSeparator)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"18,89765", 18.89765},
        {"18.89765", 18.89765},
        {"-3,5", -3.5},
        {"+2", 2.0},
        {" 7 ", 7.0},
        {"1e3", 1000.0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1,2,3", std::nullopt},
        {"12px", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // Starting from -99 checks that a failed parse leaves the output untouched, since a
        // failure must still compare equal to value_or(-99).
        double value = -99;
        EXPECT_EQ(parseNumber(text, value), expected.has_value()) << text;
        EXPECT_DOUBLE_EQ(value, expected.value_or(-99)) << text;
    }
}

// Hex takes a $ or 0x prefix, and a prefix with no digits fails. The eight-digit $FF00000F comes
// out as -16777201, which is 4278190095 minus 2^32, the same value as the decimal entry above it.
TEST(ParseInteger, DecimalAndHexadecimalForms)
{
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"255", 255},
        {"-16777201", -16777201},
        {"$FF", 255},
        {"0x1FFFFFFF", 0x1FFFFFFF},
        {"$FF00000F", -16777201},
        {"", std::nullopt},
        {"1.5", std::nullopt},
        {"$", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        std::int64_t value = -99;
        EXPECT_EQ(parseInteger(text, value), expected.has_value()) << text;
        EXPECT_EQ(value, expected.value_or(-99)) << text;
    }
}

// Only true and false in any letter case, plus the digits 1 and 0, are accepted. The value is
// compared only when the parse succeeds.
TEST(ParseBoolean, NamesInAnyCase)
{
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"True", true}, {"FALSE", false},      {"true", true},     {"1", true},
        {"0", false},   {"yes", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        bool value = false;
        bool ok = parseBoolean(text, value);
        EXPECT_EQ(ok, expected.has_value()) << text;
        if (ok) {
            EXPECT_EQ(value, *expected) << text;
        }
    }
}

// colorFromTColor keeps red in the lowest byte, so 0x123456 gives red 0x56, green 0x34 and blue
// 0x12. kColorNone maps to no colour, kColorDefault maps to the fallback passed in, and the
// negative system colour numbers map to fixed RGB values.
TEST(Colors, TColorNumbersAndNames)
{
    const Color fallback = Color::rgb(1, 2, 3);
    const std::pair<std::int64_t, Color> numbers[] = {
        {0, Color::rgb(0, 0, 0)},
        {255, Color::rgb(255, 0, 0)},  // $000000FF is red: BGR order
        {0xFF0000, Color::rgb(0, 0, 255)},
        {0x123456, Color::rgb(0x56, 0x34, 0x12)},
        {kColorNone, Color::none()},
        {kColorDefault, fallback},
        {-16777201, Color::rgb(240, 240, 240)},   // clBtnFace
        {-16777211, Color::rgb(255, 255, 255)},   // clWindow
        {-16777208, Color::rgb(0, 0, 0)},         // clWindowText
        {-16777200, Color::rgb(160, 160, 160)},   // clBtnShadow
        {0x8000000F, Color::rgb(240, 240, 240)},  // the older system colour form
    };
    for (const auto& [value, expected] : numbers)
        EXPECT_EQ(colorFromTColor(value, fallback), expected) << value;

    // parseColor accepts names in any letter case, $ hex and decimal numbers. It fails on an
    // unknown name or empty text and then leaves the colour at its starting value. $0000FF00 is
    // green because of the same byte order.
    const std::pair<const char*, std::optional<Color>> names[] = {
        {"clRed", Color::rgb(255, 0, 0)},
        {"CLNAVY", Color::rgb(0, 0, 128)},
        {"clNone", Color::none()},
        {"clBtnFace", Color::rgb(240, 240, 240)},
        {"$0000FF00", Color::rgb(0, 255, 0)},
        {"16777215", Color::rgb(255, 255, 255)},
        {"clBogus", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : names) {
        Color color = fallback;
        EXPECT_EQ(parseColor(text, color), expected.has_value()) << text;
        EXPECT_EQ(color, expected.value_or(fallback)) << text;
    }
}

}  // namespace
}  // namespace pt::engine::model
