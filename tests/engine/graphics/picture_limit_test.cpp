// Pictures are opened from their headers alone, refused above the pixel limit, and
// decoded only when an exporter asks for their pixels.

#include "engine/graphics/picture.h"
#include "engine/graphics/picture_catalog.h"

#include <gtest/gtest.h>

#include <png.h>
#include <cstdio>
#include <jpeglib.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pt::engine {
namespace {

void putBe32(std::string& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// A PNG of 2 x 1 grey pixels written by libpng.
std::string smallPng()
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_RGBA;
    const std::uint8_t rgba[] = {10, 20, 30, 255, 40, 50, 60, 255};
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr);
    std::string bytes(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba, 0, nullptr));
    bytes.resize(size);
    return bytes;
}

// The small PNG with a header that claims another size (its CRC made right), as a
// decompression bomb does: a few hundred bytes asking for gigabytes.
std::string pngClaiming(std::uint32_t width, std::uint32_t height)
{
    std::string png = smallPng();
    putBe32(png, 16, width);
    putBe32(png, 20, height);
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    putBe32(png, 29, static_cast<std::uint32_t>(crc));
    return png;
}

std::string smallJpeg()
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(8 * 3, 128);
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

// The small JPEG with a frame header that claims another size.
std::string jpegClaiming(std::uint16_t width, std::uint16_t height)
{
    std::string jpeg = smallJpeg();
    const std::size_t sof = jpeg.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height & 0xFF);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

// A bitmap header without its pixels.
std::string bmpClaiming(std::uint32_t width, std::uint32_t height)
{
    std::string bmp = "BM";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](std::uint32_t v) {
        bmp += static_cast<char>(v & 0xFF);
        bmp += static_cast<char>((v >> 8) & 0xFF);
    };
    u32(54);
    u32(0);
    u32(54);
    u32(40);
    u32(width);
    u32(height);
    u16(1);
    u16(24);
    for (int i = 0; i < 6; ++i)
        u32(0);
    return bmp;
}

TEST(PictureLimit, IsSixtyFourMegapixels) { EXPECT_EQ(kMaxPicturePixels, 8192LL * 8192); }

TEST(PictureLimit, HeadersAskingForMoreAreRefusedBeforeAnyPixelIsMade)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"PNG 32000 x 32000", pngClaiming(32000, 32000)},
        {"PNG one row over", pngClaiming(8192, 8193)},
        {"PNG 65536 x 1025", pngClaiming(65536, 1025)},
        {"JPEG 20000 x 20000", jpegClaiming(20000, 20000)},
        {"JPEG 65500 x 1025", jpegClaiming(65500, 1025)},
        {"BMP 20000 x 20000", bmpClaiming(20000, 20000)},
        {"BMP top-down 9000 x 9000", bmpClaiming(9000, static_cast<std::uint32_t>(-9000))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(openPicture(c.bytes), PictureTooLargeError);
        EXPECT_THROW(decodePicture(c.bytes), PictureTooLargeError);
    }
}

TEST(PictureLimit, APictureAtTheLimitIsOpenedFromItsHeaderAlone)
{
    // 8192 x 8192 with the pixel data of a 2 x 1 picture: opening reads the header only;
    // the damage shows when an exporter asks for the pixels, as an empty box.
    const auto picture = openPicture(pngClaiming(8192, 8192));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 8192);
    EXPECT_EQ(picture->height(), 8192);
    EXPECT_EQ(picture->pixels(), nullptr);
}

TEST(PictureLimit, OpenedPicturesDecodeOnRequest)
{
    const auto png = openPicture(smallPng());
    EXPECT_EQ(png->width(), 2);
    EXPECT_EQ(png->height(), 1);
    EXPECT_TRUE(png->jpegBytes().empty());
    const auto pixels = png->pixels();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->rgba, (std::vector<std::uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));

    const std::string jpegBytes = smallJpeg();
    const auto jpeg = openPicture(jpegBytes);
    EXPECT_EQ(jpeg->width(), 8);
    EXPECT_EQ(jpeg->jpegBytes(), jpegBytes);  // a PDF embeds these unchanged
    ASSERT_TRUE(jpeg->pixels());
    EXPECT_EQ(jpeg->pixels()->width, 8);

    EXPECT_THROW(openPicture("GIF89a...."), PictureError);
    EXPECT_THROW(openPicture(""), PictureError);
}

TEST(PictureCatalog, OpensEachDistinctPictureOnceAndRefusesABombOnce)
{
    ErrorSink errors;
    PictureCatalog catalog(errors);
    const std::string png = smallPng();
    const auto first = catalog.open(png, "Logo");
    ASSERT_TRUE(first);
    EXPECT_EQ(catalog.open(std::string(png), "Logo"), first) << "the same bytes share one picture";
    EXPECT_NE(catalog.open(smallJpeg(), "Photo"), first);

    const std::string bomb = pngClaiming(32000, 32000);
    EXPECT_EQ(catalog.open(bomb, "Picture1"), nullptr);
    EXPECT_EQ(catalog.open(bomb, "Picture1"), nullptr);
    ASSERT_EQ(errors.lines().size(), 1u);
    EXPECT_EQ(errors.lines()[0],
              "Picture1: Picture of 32000 x 32000 pixels is larger than the limit of "
              "67108864 pixels");

    // Unreadable bytes and no bytes leave the box empty without a word, as before.
    EXPECT_EQ(catalog.open("not a picture", "Picture2"), nullptr);
    EXPECT_EQ(catalog.open("", "Picture3"), nullptr);
    EXPECT_EQ(errors.lines().size(), 1u);
}

TEST(PictureCatalog, TransparentPicturesShareOneObjectPerColourAndHideTheirJpegBytes)
{
    ErrorSink errors;
    PictureCatalog catalog(errors);
    const auto photo = catalog.open(smallJpeg(), "Photo");
    ASSERT_TRUE(photo);
    ASSERT_FALSE(photo->jpegBytes().empty());
    const Color white = Color::rgb(255, 255, 255);
    const auto keyed = catalog.withTransparentColor(photo, white);
    ASSERT_TRUE(keyed);
    EXPECT_EQ(catalog.withTransparentColor(photo, white), keyed);
    EXPECT_NE(catalog.withTransparentColor(photo, Color::rgb(0, 0, 0)), keyed);
    // The opaque original must not be embedded for a picture that shows through.
    EXPECT_TRUE(keyed->jpegBytes().empty());
    EXPECT_EQ(keyed->width(), photo->width());
    EXPECT_EQ(catalog.withTransparentColor(nullptr, white), nullptr);
}

TEST(PictureCatalog, ATransparentColourClearsThosePixelsOnly)
{
    ErrorSink errors;
    PictureCatalog catalog(errors);
    Raster image;
    image.width = 2;
    image.height = 1;
    image.rgba = {255, 255, 255, 255, 10, 20, 30, 255};
    const auto keyed = catalog.withTransparentColor(rasterPicture(std::make_shared<const Raster>(image)),
                                                    Color::rgb(255, 255, 255));
    const auto pixels = keyed->pixels();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->rgba, (std::vector<std::uint8_t>{255, 255, 255, 0, 10, 20, 30, 255}));
}

TEST(PictureMemory, DecodedPixelsHoldTheirChargeWhileTheyLive)
{
    // The small PNG (2 x 1: 8 bytes of pixels) under a budget of three decodings.
    MemoryBudget budget(24);
    const auto picture = openPicture(smallPng(), &budget);
    const auto keyed = withTransparentColor(picture, Color::rgb(10, 20, 30), &budget);
    {
        const auto pixels = picture->pixels();
        EXPECT_EQ(budget.used(), 8u);
        // The keyed copy is made from pixels of its own, given back once it is made.
        const auto copy = keyed->pixels();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->rgba[3], 0);
        EXPECT_EQ(budget.used(), 16u);
        const auto third = picture->pixels();
        EXPECT_EQ(budget.used(), 24u);
        EXPECT_THROW(picture->pixels(), MemoryBudgetExceeded);
        EXPECT_THROW(picture->chargeCopy(1), MemoryBudgetExceeded);
        EXPECT_EQ(budget.used(), 24u);
    }
    EXPECT_EQ(budget.used(), 0u);
    const MemoryCharge surface = picture->chargeCopy(8);
    EXPECT_EQ(budget.used(), 8u);
}

TEST(PictureMemory, TheCatalogChargesThePicturesItOpens)
{
    ErrorSink errors;
    PictureCatalog catalog(errors);
    MemoryBudget budget(4);  // less than the small PNG's pixels
    catalog.chargePixelsTo(&budget);
    const auto picture = catalog.open(smallPng(), "Picture1");
    ASSERT_TRUE(picture);
    EXPECT_THROW(picture->pixels(), MemoryBudgetExceeded);
    EXPECT_EQ(budget.used(), 0u);
}

}  // namespace
}  // namespace pt::engine
