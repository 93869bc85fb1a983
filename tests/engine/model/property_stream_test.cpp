// The binary property stream of PropData attributes.

#include "engine/model/picture_data.h"
#include "engine/model/property_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pt::engine::model {
namespace {

// Each int is narrowed to one char, so values 0 to 255 become raw bytes, including those above
// 127.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(char(v));
    return out;
}

// A property is a one-byte name length, the name, then the tagged value, so a name must stay under
// 256 bytes for its length to fit.
std::string property(const std::string& name, const std::string& value)
{
    return std::string(1, char(name.size())) + name + value;
}

TEST(DecodeHex, AcceptsBothCasesAndRejectsBrokenText)
{
    // Digits decode in pairs in either case. Empty text decodes to an empty string, and spaces and
    // line breaks between pairs are skipped. An odd digit count or a non-hex character makes the
    // result test false.
    EXPECT_EQ(decodeHex("00ff7Fa0"), bytes({0x00, 0xFF, 0x7F, 0xA0}));
    EXPECT_EQ(decodeHex(""), std::string());
    EXPECT_EQ(decodeHex("0A 0B\r\n0C"), bytes({0x0A, 0x0B, 0x0C}));
    EXPECT_FALSE(decodeHex("ABC"));
    EXPECT_FALSE(decodeHex("0G"));
}

TEST(PropertyStream, ScalarValuesOfEveryType)
{
    struct Case {
        const char* name;
        std::string value;
        StreamValue::Kind kind;
        std::int64_t integer;
        double number;
        std::string text;
    };
    using K = StreamValue::Kind;
    // Each value is the tag named by its case, then a little-endian payload. For example, int16
    // reads 0x90 0x01 as 0x0190 = 400, int32 reads 0x80010000 as the signed -2147418112, and
    // currency reads 0x2710 = 10000 as 1.0. The string tag has a one-byte length, while the long,
    // UTF-8 and binary tags have four-byte lengths. The wide string's length counts two-byte
    // units, 0x041F and 'A', which come out as UTF-8.
    const Case cases[] = {
        {"int8", bytes({2, 0xFE}), K::Integer, -2, 0, ""},
        {"int16", bytes({3, 0x90, 0x01}), K::Integer, 400, 0, ""},
        {"int32", bytes({4, 0x00, 0x00, 0x01, 0x80}), K::Integer, -2147418112, 0, ""},
        {"int64", bytes({19, 1, 0, 0, 0, 1, 0, 0, 0}), K::Integer, 4294967297LL, 0, ""},
        // 1.5 as an 80-bit extended: mantissa C000..., exponent 3FFF.
        {"extended", bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}), K::Float, 0, 1.5, ""},
        {"single", bytes({15, 0x00, 0x00, 0x20, 0x40}), K::Float, 0, 2.5, ""},
        {"double", bytes({21, 0, 0, 0, 0, 0, 0, 0x10, 0xC0}), K::Float, 0, -4.0, ""},
        {"currency", bytes({16, 0x10, 0x27, 0, 0, 0, 0, 0, 0}), K::Float, 0, 1.0, ""},
        {"string", bytes({6, 3, 'a', 'b', 'c'}), K::String, 0, 0, "abc"},
        {"long string", bytes({12, 2, 0, 0, 0, 'h', 'i'}), K::String, 0, 0, "hi"},
        {"utf8 string", bytes({20, 2, 0, 0, 0, 0xC3, 0xA9}), K::String, 0, 0, "\xC3\xA9"},
        {"wide string", bytes({18, 2, 0, 0, 0, 0x1F, 0x04, 'A', 0}), K::String, 0, 0,
         "\xD0\x9F"
         "A"},
        {"ident", bytes({7, 4, 'c', 'l', 'R', 'e'}), K::Ident, 0, 0, "clRe"},
        {"binary", bytes({10, 3, 0, 0, 0, 1, 2, 3}), K::Binary, 0, 0, bytes({1, 2, 3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto properties = readPropertyStream(property("P", c.value));
        ASSERT_TRUE(properties);
        ASSERT_EQ(properties->size(), 1u);
        const StreamValue& value = (*properties)[0].second;
        EXPECT_EQ((*properties)[0].first, "P");
        EXPECT_EQ(value.kind, c.kind);
        // Fields outside the case's kind must stay zero or empty, so every case checks integer,
        // number and text together.
        EXPECT_EQ(value.integer, c.integer);
        EXPECT_DOUBLE_EQ(value.number, c.number);
        EXPECT_EQ(value.text, c.text);
    }
}

TEST(PropertyStream, ListsSetsBooleansAndCollections)
{
    // A set lists names until an empty name, the 0 after fsBold. Tags 9 and 8 stand alone as true
    // and false. A list holds items until a 0: here a nested list holding "x", then int8 7. Each
    // collection item opens with 1 and closes with 0, and a final 0 ends the collection. The first
    // item is preceded by int8 0, and the second is not.
    std::string stream =
        property("Flags", bytes({11, 6, 'f', 's', 'B', 'o', 'l', 'd', 0})) + property("On", bytes({9})) +
        property("Off", bytes({8})) + property("List", bytes({1, 1, 6, 1, 'x', 0, 2, 7, 0})) +
        property("Items", bytes({14, 2, 0, 1}) + property("Name", bytes({6, 1, 'a'})) + bytes({0, 1}) +
                              property("Name", bytes({6, 1, 'b'})) + bytes({0, 0}));
    auto properties = readPropertyStream(stream);
    ASSERT_TRUE(properties);
    ASSERT_EQ(properties->size(), 5u);
    EXPECT_EQ((*properties)[0].second.setNames, std::vector<std::string>{"fsBold"});
    EXPECT_TRUE((*properties)[1].second.boolean);
    EXPECT_EQ((*properties)[2].second.kind, StreamValue::Kind::Boolean);
    EXPECT_FALSE((*properties)[2].second.boolean);

    const StreamValue& list = (*properties)[3].second;
    ASSERT_EQ(list.items.size(), 2u);
    ASSERT_EQ(list.items[0].kind, StreamValue::Kind::List);
    EXPECT_EQ(list.items[0].items.at(0).text, "x");
    EXPECT_EQ(list.items[1].integer, 7);

    const StreamValue& items = (*properties)[4].second;
    ASSERT_EQ(items.collection.size(), 2u);
    EXPECT_EQ(items.collection[0].at(0).second.text, "a");
    EXPECT_EQ(items.collection[1].at(0).second.text, "b");
}

TEST(PropertyStream, MalformedStreamsAreRejected)
{
    // Each stream runs past its end, uses a tag the reader does not know, lacks its closing 0,
    // starts a collection item with something other than a list, or nests 5000 list starts. Every
    // one must be refused outright.
    const std::pair<const char*, std::string> cases[] = {
        {"name beyond the end", bytes({9, 'D', 'a'})},
        {"value missing", property("P", "")},
        {"unknown tag", property("P", bytes({0x7E}))},
        {"string beyond the end", property("P", bytes({6, 10, 'a'}))},
        {"long string beyond the end", property("P", bytes({12, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}))},
        {"wide string beyond the end", property("P", bytes({18, 0xFF, 0xFF, 0xFF, 0xFF}))},
        {"unterminated list", property("P", bytes({1, 2, 1}))},
        {"unterminated set", property("P", bytes({11, 1, 'a'}))},
        {"collection item without a list", property("P", bytes({14, 6, 1, 'a', 0}))},
        {"nesting without end", property("P", std::string(5000, char(1)))},
    };
    for (const auto& [name, stream] : cases)
        EXPECT_FALSE(readPropertyStream(stream)) << name;
}

TEST(PicturePropData, GraphicClassAndImageBytes)
{
    const std::string png = "\x89PNG\r\n\x1A\n-rest-of-png";
    const std::string jpeg = "\xFF\xD8\xFF\xE0-jpeg";
    // Two uppercase digits per byte, high nibble first, give the text form that
    // readPicturePropData takes.
    auto hexOf = [](const std::string& raw) {
        static const char digits[] = "0123456789ABCDEF";
        std::string hex;
        for (unsigned char c : raw) {
            hex.push_back(digits[c >> 4]);
            hex.push_back(digits[c & 15]);
        }
        return hex;
    };
    // The one-byte-length class name and the stored bytes are wrapped in a binary value (tag 0x0A)
    // with a four-byte little-endian size. The whole Data property is then hex-encoded.
    auto propData = [&](const std::string& graphicClass, const std::string& stored) {
        std::string data = std::string(1, char(graphicClass.size())) + graphicClass + stored;
        std::string size(4, '\0');
        for (int i = 0; i < 4; ++i)
            size[i] = char((data.size() >> (8 * i)) & 0xFF);
        return hexOf(property("Data", "\x0A" + size + data));
    };
    // For JPEG, the stored bytes carry their own four-byte size before the image, and the reader
    // must strip it. PNG bytes follow the class name directly.
    std::string sizedJpeg = std::string(1, char(jpeg.size())) + std::string(3, '\0') + jpeg;
    struct Case {
        const char* name;
        std::string hex;
        bool ok;
        PictureFormat format;
        std::string image;
    };
    const Case cases[] = {
        {"png right after the class", propData("TPngImage", png), true, PictureFormat::Png, png},
        {"jpeg behind its size", propData("TJPEGImage", sizedJpeg), true, PictureFormat::Jpeg, jpeg},
        {"unknown bytes kept", propData("TWICImage", "????"), true, PictureFormat::Unknown, "????"},
        {"not hex", "ZZ", false, PictureFormat::None, ""},
        {"no binary value", hexOf(property("Data", bytes({6, 1, 'a'}))), false, PictureFormat::None, ""},
        {"empty", "", false, PictureFormat::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        // A failed read leaves the picture at format None with no bytes. An unknown class still
        // succeeds and keeps the stored bytes unchanged.
        EXPECT_EQ(readPicturePropData(c.hex, picture), c.ok);
        EXPECT_EQ(picture.format, c.format);
        EXPECT_EQ(picture.bytes, c.image);
    }
}

}  // namespace
}  // namespace pt::engine::model
