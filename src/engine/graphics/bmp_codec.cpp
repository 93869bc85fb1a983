// Windows bitmaps: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed or with bit
// fields, bottom-up or top-down.

#include <array>
#include <bit>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "engine/graphics/picture.h"
#include "engine/graphics/picture_codecs.h"

namespace pt::engine {

namespace {

// The header's compression codes that are read: plain RGB, bit fields, and bit fields with alpha.
constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

// Reads little-endian values, checking every byte through `need`; a read past the end throws
// PictureError.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::uint32_t u8(std::size_t at) const
    {
        need(at, 1);
        return static_cast<unsigned char>(bytes_[at]);
    }
    std::uint32_t u16(std::size_t at) const { return u8(at) | u8(at + 1) << 8; }
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
    std::int32_t s32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
    void need(std::size_t at, std::size_t count) const
    {
        // Written as a subtraction so that `at + count` cannot overflow.
        if (at > bytes_.size() || count > bytes_.size() - at)
            throw PictureError("Cannot read BMP picture: the data is truncated");
    }
    std::size_t size() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

// One channel given by a bit mask, scaled to 0..255.
struct Channel {
    // `shift` is the mask's lowest set bit and `max` is the mask shifted down. For mask 0x7C00,
    // shift is 10 and max is 31, so a field of 16 reads as 16*255/31 = 131.
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    explicit Channel(std::uint32_t m = 0) : mask(m)
    {
        if (mask) {
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    std::uint8_t read(std::uint32_t pixel, std::uint8_t absent) const
    {
        if (!mask)
            return absent;
        return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
    }
};

}  // namespace

PictureSize bmpSize(std::string_view bytes)
{
    const Reader file(bytes);
    // Data that starts with "BM" has a 14-byte file header before the info header; other data
    // starts with the info header itself.
    const std::size_t info = bytes.size() >= 2 && bytes.substr(0, 2) == "BM" ? 14 : 0;
    const std::uint32_t headerSize = file.u32(info);
    // The 12-byte header holds 16-bit sizes and the longer ones hold signed 32-bit sizes; a
    // negative height means top-down rows, hence the abs.
    if (headerSize == 12)
        return {file.u16(info + 4), std::abs(static_cast<std::int16_t>(file.u16(info + 6)))};
    if (headerSize >= 40)
        return {file.s32(info + 4), std::abs(static_cast<std::int64_t>(file.s32(info + 8)))};
    throw PictureError("Cannot read BMP picture: unknown header");
}

Raster decodeBmp(std::string_view bytes)
{
    const Reader file(bytes);
    std::size_t info = 0;    // offset of the info header
    std::size_t pixels = 0;  // offset of the pixel array, 0 when it follows the palette
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "BM") {
        info = 14;
        // The file header gives the pixel offset. Without one, `pixels` stays 0 and is placed
        // after the palette further down.
        pixels = file.u32(10);
    }
    const std::uint32_t headerSize = file.u32(info);
    std::int64_t width = 0, height = 0;
    std::uint32_t bitCount = 0, compression = kRgb, paletteSize = 0;
    std::size_t paletteEntry = 4;
    if (headerSize == 12) {
        width = file.u16(info + 4);
        height = static_cast<std::int16_t>(file.u16(info + 6));
        bitCount = file.u16(info + 10);
        // This header's palette entries are 3 bytes; the others use 4.
        paletteEntry = 3;
    } else if (headerSize >= 40) {
        width = file.s32(info + 4);
        height = file.s32(info + 8);
        bitCount = file.u16(info + 14);
        compression = file.u32(info + 16);
        paletteSize = file.u32(info + 32);
    } else {
        throw PictureError("Cannot read BMP picture: unknown header");
    }
    const bool topDown = height < 0;
    if (height < 0)
        height = -height;
    // Each side must be between 1 and 65535.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        throw PictureError("Cannot read BMP picture: bad dimensions");

    Channel red, green, blue, alpha;
    std::size_t afterHeader = info + headerSize;
    if (compression == kBitFields || compression == kAlphaBitFields) {
        // The masks sit in the header (V4/V5) or right after the 40-byte one.
        red = Channel(file.u32(info + 40));
        green = Channel(file.u32(info + 44));
        blue = Channel(file.u32(info + 48));
        if (compression == kAlphaBitFields || headerSize >= 56)
            alpha = Channel(file.u32(info + 52));
        // With the 40-byte header the masks follow it, so the palette or pixels start 12 bytes
        // later, or 16 when an alpha mask is present.
        if (headerSize == 40)
            afterHeader += compression == kAlphaBitFields ? 16 : 12;
    } else if (compression != kRgb) {
        throw PictureError("Cannot read BMP picture: compressed bitmaps are not supported");
    } else if (bitCount == 16) {
        // Uncompressed 16-bit pixels are 5-5-5, and 32-bit pixels are BGRA with an alpha byte.
        red = Channel(0x7C00);
        green = Channel(0x03E0);
        blue = Channel(0x001F);
    } else if (bitCount == 32) {
        red = Channel(0x00FF0000);
        green = Channel(0x0000FF00);
        blue = Channel(0x000000FF);
        alpha = Channel(0xFF000000);
    }

    std::vector<std::array<std::uint8_t, 3>> palette;
    if (bitCount <= 8) {
        if (bitCount != 1 && bitCount != 4 && bitCount != 8)
            throw PictureError("Cannot read BMP picture: unsupported depth");
        // A palette size of 0 means the full 2^bitCount entries; entries are stored blue, green,
        // red and are reordered here.
        const std::uint32_t count = paletteSize ? paletteSize : (1u << bitCount);
        if (count > 256)
            throw PictureError("Cannot read BMP picture: bad palette");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = afterHeader + i * paletteEntry;
            palette.push_back({static_cast<std::uint8_t>(file.u8(at + 2)),
                               static_cast<std::uint8_t>(file.u8(at + 1)),
                               static_cast<std::uint8_t>(file.u8(at))});
        }
        afterHeader += count * paletteEntry;
    } else if (bitCount != 16 && bitCount != 24 && bitCount != 32) {
        throw PictureError("Cannot read BMP picture: unsupported depth");
    }
    if (pixels == 0)
        pixels = afterHeader;

    // Rows are padded to 4 bytes: 3 pixels at 24 bits is 72 bits, giving (72+31)/32 = 3 words, or
    // 12 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    // The last row only needs its pixel bytes, not its padding.
    file.need(pixels, stride * static_cast<std::size_t>(height - 1) +
                          (static_cast<std::size_t>(width) * bitCount + 7) / 8);

    Raster raster;
    raster.width = static_cast<int>(width);
    raster.height = static_cast<int>(height);
    raster.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    bool anyAlpha = false;
    for (std::int64_t row = 0; row < height; ++row) {
        // Bottom-up bitmaps store the bottom row first, so the source row is flipped.
        const std::size_t source =
            pixels + stride * static_cast<std::size_t>(topDown ? row : height - 1 - row);
        std::uint8_t* out = raster.rgba.data() + static_cast<std::size_t>(row) * width * 4;
        for (std::int64_t x = 0; x < width; ++x, out += 4) {
            std::uint8_t r = 0, g = 0, b = 0, a = 255;
            if (bitCount <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bitCount;
                const std::uint32_t byte = file.u8(source + bit / 8);
                // The leftmost pixel sits in the high bits. At 4 bits per pixel, pixel 1 starts at
                // bit 4 and is shifted by 8 − 4 − 4 = 0. An index past the palette stays black.
                const std::uint32_t index = (byte >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                if (index < palette.size()) {
                    r = palette[index][0];
                    g = palette[index][1];
                    b = palette[index][2];
                }
            } else if (bitCount == 24) {
                const std::size_t at = source + static_cast<std::size_t>(x) * 3;
                b = static_cast<std::uint8_t>(file.u8(at));
                g = static_cast<std::uint8_t>(file.u8(at + 1));
                r = static_cast<std::uint8_t>(file.u8(at + 2));
            } else {
                const std::size_t at = source + static_cast<std::size_t>(x) * (bitCount / 8);
                const std::uint32_t pixel = bitCount == 16 ? file.u16(at) : file.u32(at);
                r = red.read(pixel, 0);
                g = green.read(pixel, 0);
                b = blue.read(pixel, 0);
                a = alpha.read(pixel, 255);
                // Without an alpha mask, read returns 255, so anyAlpha only stays false when a
                // real alpha mask reads 0 for every pixel.
                anyAlpha = anyAlpha || a != 0;
            }
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = a;
        }
    }
    // A 32-bit bitmap whose fourth byte is zero everywhere carries no alpha at all.
    if (alpha.mask && !anyAlpha)
        for (std::size_t i = 3; i < raster.rgba.size(); i += 4)
            raster.rgba[i] = 255;
    return raster;
}

}  // namespace pt::engine
