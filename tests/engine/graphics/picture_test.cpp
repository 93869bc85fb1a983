/*
 * Checks that decodePicture turns PNG, JPEG and many BMP forms into an RGBA raster, that damaged
 * or unknown bytes raise PictureError, that a transparent colour clears exact matches only, and
 * how pictures are placed in a box. Fixtures are built in memory: libpng and libjpeg write PNG and
 * JPEG, and BmpWriter assembles bitmaps byte by byte. A DecodedPicture carries the raster in image
 * and keeps the original bytes in jpegBytes for JPEG only. Placement cases feed a picture size, a
 * box and PictureFit flags to placePicture, autoSizeBox and makePictureContent, and compare the
 * resulting rectangles.
 */
#include "engine/graphics/picture.h"

#include <gtest/gtest.h>

#include <png.h>
#include <cstdio>
#include <jpeglib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pt::engine {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

Pixel pixelAt(const Raster& r, int x, int y)
{
    // The raster is row-major with four bytes per pixel. For example, (1, 1) in a 2-wide raster
    // starts at (1 * 2 + 1) * 4 = 12. The size_t cast keeps the product out of int arithmetic.
    const std::size_t at = (static_cast<std::size_t>(y) * r.width + x) * 4;
    return {r.rgba[at], r.rgba[at + 1], r.rgba[at + 2], r.rgba[at + 3]};
}

// A PNG written by libpng from straight RGBA pixels.
std::string writePng(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    png_image image;
    // libpng's simplified API needs every field it is not given to be zero.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer this call only reports the size needed. The second call writes into a
    // buffer of that size.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::string bytes(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr));
    // The writing call may report fewer bytes than the first estimate, so the string is trimmed to
    // match.
    bytes.resize(size);
    return bytes;
}

// A baseline JPEG of one solid colour written by libjpeg.
std::string writeJpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    // libjpeg allocates the output buffer itself. It is copied out before being released with
    // std::free.
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // High quality keeps a solid colour within the tolerance of 3 that the tests check.
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Every scanline of a solid colour is identical, so one row is written repeatedly.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = r;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = b;
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// Little-endian BMP assembly for hand-made fixtures.
struct BmpWriter {
    // Values are appended little-endian, as BMP stores them.
    std::string bytes;
    void u16(std::uint32_t v)
    {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>((v >> 8) & 0xFF);
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Each int becomes one byte. Values from 128 to 255 wrap in char but keep their bit pattern.
    void raw(std::initializer_list<int> values)
    {
        for (int v : values)
            bytes += static_cast<char>(v);
    }
    // File header + 40-byte info header.
    void headers(int width, int height, int bits, std::uint32_t compression, std::uint32_t colors,
                 std::uint32_t pixelOffset, std::uint32_t fileSize)
    {
        // A 14-byte file header plus a 40-byte info header makes 54 bytes. That is why fixtures
        // with no palette or masks put their pixels at offset 54.
        bytes += "BM";
        u32(fileSize);
        u32(0);
        u32(pixelOffset);
        u32(40);
        u32(static_cast<std::uint32_t>(width));
        u32(static_cast<std::uint32_t>(height));
        u16(1);
        u16(static_cast<std::uint32_t>(bits));
        // Compression is 0 for plain pixels, 3 for bit-field masks, and 1 in the damaged-case
        // fixture that must be refused.
        u32(compression);
        u32(0);
        u32(2835);
        u32(2835);
        // This is 0 in the one-bit fixture, whose two-entry palette then has to follow from the
        // bit depth.
        u32(colors);
        u32(0);
    }
};

TEST(PictureDecoding, PngKeepsEveryPixelAndAlpha)
{
    // The second pixel has alpha 128 and the third alpha 0. Their straight colour values must come
    // back unchanged.
    const std::vector<std::uint8_t> rgba = {255, 0,  0,  255, 0,  255, 0,  128, 0,  0,  255, 0,
                                            10,  20, 30, 255, 40, 50,  60, 255, 70, 80, 90,  255};
    const DecodedPicture picture = decodePicture(writePng(3, 2, rgba));
    ASSERT_TRUE(picture.image);
    EXPECT_EQ(picture.image->width, 3);
    EXPECT_EQ(picture.image->height, 2);
    EXPECT_EQ(picture.image->rgba, rgba);
    EXPECT_TRUE(picture.image->hasAlpha());
    EXPECT_TRUE(picture.jpegBytes.empty());
}

TEST(PictureDecoding, JpegDecodesAndKeepsItsBytes)
{
    const std::string jpeg = writeJpeg(16, 8, 200, 100, 50);
    const DecodedPicture picture = decodePicture(jpeg);
    ASSERT_TRUE(picture.image);
    EXPECT_EQ(picture.image->width, 16);
    EXPECT_EQ(picture.image->height, 8);
    EXPECT_EQ(picture.jpegBytes, jpeg);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{15, 7}, std::pair{8, 4}}) {
        const Pixel p = pixelAt(*picture.image, x, y);
        EXPECT_NEAR(p[0], 200, 3);
        EXPECT_NEAR(p[1], 100, 3);
        EXPECT_NEAR(p[2], 50, 3);
        EXPECT_EQ(p[3], 255);
    }
}

TEST(PictureDecoding, Bmp24BitBottomUpWithRowPadding)
{
    // 2 x 2: rows of 6 bytes padded to 8, stored bottom row first, BGR.
    BmpWriter w;
    // Each row is 6 bytes padded to 8, and there are two rows, giving 54 + 16.
    w.headers(2, 2, 24, 0, 0, 54, 54 + 16);
    w.raw({0, 0, 255, 0, 255, 0, 0, 0});      // bottom: red, green
    w.raw({255, 0, 0, 255, 255, 255, 0, 0});  // top: blue, white
    const DecodedPicture picture = decodePicture(w.bytes);
    ASSERT_TRUE(picture.image);
    // Rows are stored bottom-up, so image row 0 comes from the second stored row. BGR 255, 0, 0
    // reads back as blue.
    EXPECT_EQ(pixelAt(*picture.image, 0, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*picture.image, 1, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*picture.image, 0, 1), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*picture.image, 1, 1), (Pixel{0, 255, 0, 255}));
    EXPECT_FALSE(picture.image->hasAlpha());
}

TEST(PictureDecoding, BmpPalettesOfOneAndEightBits)
{
    {
        // 8 bits, 3 x 1, top-down (negative height), palette of two colours.
        BmpWriter w;
        // The negative height makes the rows top-down. The pixels follow two 4-byte palette
        // entries, and the 3 index bytes pad to 4.
        w.headers(3, -1, 8, 0, 2, 54 + 8, 54 + 8 + 4);
        // Entries are stored blue, green, red, reserved. Entry 0 reads back as 0x30, 0x20, 0x10
        // and entry 1 as 0xDD, 0xEE, 0xFF.
        w.raw({0x10, 0x20, 0x30, 0, 0xFF, 0xEE, 0xDD, 0});
        w.raw({1, 0, 1, 0});
        const DecodedPicture picture = decodePicture(w.bytes);
        EXPECT_EQ(pixelAt(*picture.image, 0, 0), (Pixel{0xDD, 0xEE, 0xFF, 255}));
        EXPECT_EQ(pixelAt(*picture.image, 1, 0), (Pixel{0x30, 0x20, 0x10, 255}));
    }
    {
        // 1 bit, 10 x 1: bits 1011000001 (first pixel in the high bit).
        BmpWriter w;
        w.headers(10, 1, 1, 0, 0, 54 + 8, 54 + 8 + 4);
        w.raw({0, 0, 0, 0, 255, 255, 255, 0});
        // The first byte holds pixels 0 to 7, high bit first. The top two bits of the second byte
        // hold pixels 8 and 9. Two bytes pad to a row of 4.
        w.raw({0b10110000, 0b01000000, 0, 0});
        const DecodedPicture picture = decodePicture(w.bytes);
        std::string bits;
        for (int x = 0; x < 10; ++x)
            bits += pixelAt(*picture.image, x, 0)[0] == 255 ? '1' : '0';
        EXPECT_EQ(bits, "1011000001");
    }
}

TEST(PictureDecoding, Bmp32BitFieldsAndAlpha)
{
    // BI_BITFIELDS with masks after the 40-byte header, then one pixel.
    BmpWriter w;
    // The pixels start after the three 4-byte masks that follow the info header.
    w.headers(1, 1, 32, 3, 0, 54 + 12, 54 + 12 + 4);
    w.u32(0x0000FF00);  // red in the second byte
    w.u32(0x00FF0000);  // green in the third
    w.u32(0xFF000000);  // blue in the fourth
    // Read little-endian, these bytes form 0x3322117F. The masks pick 0x11, 0x22 and 0x33, and
    // with no alpha mask the pixel is opaque.
    w.raw({0x7F, 0x11, 0x22, 0x33});
    const DecodedPicture picture = decodePicture(w.bytes);
    EXPECT_EQ(pixelAt(*picture.image, 0, 0), (Pixel{0x11, 0x22, 0x33, 255}));

    // Plain 32-bit: the fourth byte is alpha when any pixel sets it.
    BmpWriter a;
    // The second pixel's fourth byte is 200, so every fourth byte counts as alpha, and the first
    // pixel becomes fully transparent.
    a.headers(2, 1, 32, 0, 0, 54, 54 + 8);
    a.raw({1, 2, 3, 0, 4, 5, 6, 200});
    const DecodedPicture withAlpha = decodePicture(a.bytes);
    EXPECT_EQ(pixelAt(*withAlpha.image, 0, 0), (Pixel{3, 2, 1, 0}));
    EXPECT_EQ(pixelAt(*withAlpha.image, 1, 0), (Pixel{6, 5, 4, 200}));
    BmpWriter o;
    // The only fourth byte is 0, so the pixel reads as opaque.
    o.headers(1, 1, 32, 0, 0, 54, 54 + 4);
    o.raw({1, 2, 3, 0});
    EXPECT_EQ(pixelAt(*decodePicture(o.bytes).image, 0, 0), (Pixel{3, 2, 1, 255}));
}

TEST(PictureDecoding, BmpWithLengthPrefixOrWithoutFileHeader)
{
    BmpWriter w;
    w.headers(1, 1, 24, 0, 0, 54, 58);
    w.raw({9, 8, 7, 0});
    const std::string file = w.bytes;
    // A 4-byte little-endian length of the file is placed before its "BM". The decoder must skip
    // it and still find the same pixel.
    std::string prefixed(4, '\0');
    const auto n = static_cast<std::uint32_t>(file.size());
    for (int i = 0; i < 4; ++i)
        prefixed[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    prefixed += file;
    EXPECT_EQ(pixelAt(*decodePicture(prefixed).image, 0, 0), (Pixel{7, 8, 9, 255}));
    // Dropping the 14-byte file header leaves the info header first.
    EXPECT_EQ(pixelAt(*decodePicture(file.substr(14)).image, 0, 0), (Pixel{7, 8, 9, 255}));
}

TEST(PictureDecoding, DamagedOrUnknownBytesAreErrors)
{
    BmpWriter w;
    // The header claims 100 x 100 pixels at offset 54, but the bytes end there.
    w.headers(100, 100, 24, 0, 0, 54, 54);
    const std::string png = writePng(2, 2, std::vector<std::uint8_t>(16, 7));
    const std::string jpeg = writeJpeg(8, 8, 1, 2, 3);
    BmpWriter rle;
    // An 8-bit bitmap with compression 1 has to be refused.
    rle.headers(1, 1, 8, 1, 0, 54, 58);
    rle.raw({0, 0, 0, 0});
    const std::string cases[] = {
        "",
        "GIF89a....",
        w.bytes /* no pixel data */,
        png.substr(0, png.size() / 2),
        jpeg.substr(0, 20),
        rle.bytes,
    };
    for (const auto& bytes : cases)
        EXPECT_THROW(decodePicture(bytes), PictureError) << bytes.size() << " bytes";
}

TEST(PictureDecoding, TransparentColorClearsOnlyThatColour)
{
    Raster image;
    image.width = 3;
    image.height = 1;
    // The middle pixel differs from white by one in blue, so an exact match is needed to clear it.
    image.rgba = {255, 255, 255, 255, 255, 255, 254, 255, 0, 0, 0, 255};
    const auto clear = withTransparentColor(image, Color::rgb(255, 255, 255));
    EXPECT_EQ(clear->rgba, (std::vector<std::uint8_t>{255, 255, 255, 0, 255, 255, 254, 255, 0, 0, 0, 255}));
    EXPECT_TRUE(clear->hasAlpha());
    // withTransparentColor returns a new raster and leaves its argument as it was.
    EXPECT_FALSE(image.hasAlpha());  // the source stays as it was
}

struct PlacementCase {
    const char* name;
    // Flags in the order the case names give them: stretched, aspect kept, centred.
    PictureFit fit;
    Rect expected;
};

TEST(PicturePlacement, FollowsTheSizingFlags)
{
    // A 200 x 100 picture in a 100 x 100 box at (10, 20).
    const Rect box{10, 20, 100, 100};
    // With the aspect kept, the scale is min(100 / 200, 100 / 100) = 0.5, giving 100 x 50.
    // Centring then gives y = 20 + (100 - 50) / 2 = 45. At natural size, centring gives x = 10 +
    // (100 - 200) / 2 = -40.
    const PlacementCase cases[] = {
        {"stretched, aspect kept", {true, true, false}, {10, 20, 100, 50}},
        {"stretched, aspect kept, centred", {true, true, true}, {10, 45, 100, 50}},
        {"stretched to the box", {true, false, false}, {10, 20, 100, 100}},
        {"natural size", {false, true, false}, {10, 20, 200, 100}},
        {"natural size, centred", {false, false, true}, {-40, 20, 200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placePicture(200, 100, box, c.fit), c.expected);
    }
    // The scale is min(100 / 50, 100 / 100) = 1, giving 50 x 100. Centring gives x = 10 + (100 -
    // 50) / 2 = 35.
    EXPECT_EQ(placePicture(50, 100, box, {true, true, true}), (Rect{35, 20, 50, 100}));
    // The box keeps its origin and takes the picture's size.
    EXPECT_EQ(autoSizeBox(64, 48, box), (Rect{10, 20, 64, 48}));

    const auto picture = openPicture(writePng(2, 1, std::vector<std::uint8_t>(8, 255)));
    const PictureContent content = makePictureContent(picture, box, PictureFit{});
    // A 2 x 1 picture in a 100 x 100 box with the default PictureFit gives the same 100 x 50 as
    // the stretched, aspect-kept case.
    EXPECT_EQ(content.placement, (Rect{10, 20, 100, 50}));
    EXPECT_EQ(content.picture, picture);
    // A null picture gives a zero-sized placement at the box's origin.
    EXPECT_EQ(makePictureContent(nullptr, box, PictureFit{}).placement, (Rect{10, 20, 0, 0}));
}

}  // namespace
}  // namespace pt::engine
