/*
 * Recognises a picture by its first bytes, checks its header size against the pixel limit, and
 * hands out either a PictureSource that decodes on demand or a fully decoded raster. locate picks
 * the format and any leading offset, checkedSize reads the size through the format's codec and
 * rejects bad or oversized dimensions, and decode runs the matching decoder. EncodedPicture and
 * KeyedPicture charge each raster they produce through chargedPixels, so the charge lasts as long
 * as the pointer to those pixels. The remaining functions work out where a picture sits inside its
 * box.
 */
#include "engine/graphics/picture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/graphics/picture_codecs.h"

namespace pt::engine {

namespace {

bool startsWith(std::string_view bytes, std::string_view signature)
{
    return bytes.size() >= signature.size() && bytes.substr(0, signature.size()) == signature;
}

// Little-endian: the bytes 0x10 0x00 0x00 0x00 give 16. The caller must ensure that four bytes
// exist from `at`.
std::uint32_t readLe32(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

enum class Format { Png, Jpeg, Bmp };

// Where the picture's own bytes start and in which format: by signature.
struct Located {
    Format format;
    std::size_t offset = 0;  // past a 4-byte length in front of a bitmap
};

// Signatures are tried in order and the first match wins. Only the length-prefixed bitmap moves
// the offset: 1004 bytes whose first four read 1000, followed by "BM", are a 1000-byte bitmap file
// starting at offset 4.
Located locate(std::string_view bytes)
{
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n"))
        return {Format::Png};
    if (startsWith(bytes, "\xFF\xD8\xFF"))
        return {Format::Jpeg};
    if (startsWith(bytes, "BM"))
        return {Format::Bmp};
    // A bitmap stored with its own 4-byte length in front.
    if (bytes.size() > 6 && bytes.substr(4, 2) == "BM" && readLe32(bytes, 0) == bytes.size() - 4)
        return {Format::Bmp, 4};
    // A device-independent bitmap without its file header.
    if (bytes.size() >= 16) {
        // The first four bytes are read as an info-header length, and only the listed lengths
        // count as a bitmap.
        const std::uint32_t headerSize = readLe32(bytes, 0);
        if (headerSize == 12 || headerSize == 40 || headerSize == 52 || headerSize == 56 ||
            headerSize == 108 || headerSize == 124)
            return {Format::Bmp};
    }
    // Nothing matched, which includes input too short for any of the checks.
    throw PictureError("Unsupported picture format");
}

PictureSize checkedSize(Format format, std::string_view image)
{
    // The codec reads only the header here; a zero or negative size is rejected below, before it
    // can reach the division.
    const PictureSize size = format == Format::Png    ? pngSize(image)
                             : format == Format::Jpeg ? jpegSize(image)
                                                      : bmpSize(image);
    if (size.width <= 0 || size.height <= 0)
        throw PictureError("Cannot read picture: bad dimensions");
    // Dividing instead of multiplying keeps the test free of overflow. 8192 x 8192 passes, since
    // 67108864 / 8192 = 8192, while 8192 x 8193 fails, since 67108864 / 8193 = 8191.
    if (size.width > kMaxPicturePixels / size.height)
        throw PictureTooLargeError("Picture of " + std::to_string(size.width) + " x " +
                                   std::to_string(size.height) + " pixels is larger than the limit of " +
                                   std::to_string(kMaxPicturePixels) + " pixels");
    return size;
}

Raster decode(Format format, std::string_view image)
{
    switch (format) {
    case Format::Png: return decodePng(image);
    case Format::Jpeg: return decodeJpeg(image);
    // Bmp breaks out so that every path, including an out-of-range enum value, ends in a return.
    case Format::Bmp: break;
    }
    return decodeBmp(image);
}

// Pixels that hold their charge on the budget for as long as anybody keeps them. The
// charge is taken before `make` allocates them.
template <class Make>
std::shared_ptr<const Raster> chargedPixels(MemoryBudget* memory, std::int64_t width, std::int64_t height,
                                            Make make)
{
    // The charge and the raster share one allocation, so the aliasing pointer built below keeps
    // the charge alive for as long as anyone holds the pixels.
    struct Charged {
        MemoryCharge charge;
        Raster raster;
    };
    auto held = std::make_shared<Charged>();
    held->charge = MemoryCharge(memory);
    // Charged from the header's size before anything is decoded: 100 x 50 pixels take 100 * 50 * 4
    // = 20000 bytes. If grow throws, make is never called.
    held->charge.grow(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    held->raster = make();
    // Aliasing constructor: it shares ownership of held but points at its raster.
    return std::shared_ptr<const Raster>(held, &held->raster);
}

// A picture as stored, decoded each time an exporter asks for its pixels.
class EncodedPicture final : public PictureSource {
public:
    EncodedPicture(std::string bytes, Located where, PictureSize size, MemoryBudget* memory)
        : bytes_(std::move(bytes)), where_(where), size_(size), memory_(memory)
    {
    }
    int width() const override { return static_cast<int>(size_.width); }
    int height() const override { return static_cast<int>(size_.height); }
    std::string_view jpegBytes() const override
    {
        // Only a JPEG offers its original bytes, and those are the whole input, because locate
        // gives JPEG no offset.
        return where_.format == Format::Jpeg ? std::string_view(bytes_) : std::string_view();
    }
    std::shared_ptr<const Raster> pixels() const override
    {
        try {
            // Decodes afresh on every call and caches nothing. Only PictureError becomes null; any
            // other exception, such as a refused charge, reaches the caller.
            return chargedPixels(memory_, size_.width, size_.height,
                                 [&] { return decode(where_.format, image()); });
        } catch (const PictureError&) {
            return nullptr;  // damage past the header shows as an empty box
        }
    }
    MemoryCharge chargeCopy(std::size_t bytes) const override
    {
        // Charges for a copy an exporter makes of the pixels; the caller holds the returned
        // charge.
        MemoryCharge charge(memory_);
        charge.grow(bytes);
        return charge;
    }

private:
    // The picture's bytes past any length prefix.
    std::string_view image() const { return std::string_view(bytes_).substr(where_.offset); }

    std::string bytes_;
    Located where_;
    PictureSize size_;
    MemoryBudget* memory_;
};

}  // namespace

std::shared_ptr<const PictureSource> openPicture(std::string bytes, MemoryBudget* memory)
{
    // Only the header is read, and the bytes move into the source, so no pixel is decoded until
    // pixels() is called.
    const Located where = locate(bytes);
    const PictureSize size = checkedSize(where.format, std::string_view(bytes).substr(where.offset));
    return std::make_shared<const EncodedPicture>(std::move(bytes), where, size, memory);
}

DecodedPicture decodePicture(std::string_view bytes)
{
    const Located where = locate(bytes);
    const std::string_view image = bytes.substr(where.offset);
    // Called only for its checks: it throws on bad or oversized dimensions before decode allocates
    // anything.
    checkedSize(where.format, image);
    DecodedPicture picture;
    picture.image = std::make_shared<const Raster>(decode(where.format, image));
    if (where.format == Format::Jpeg)
        picture.jpegBytes = std::string(bytes);
    return picture;
}

namespace {

Raster keyedCopy(const Raster& image, Color color)
{
    Raster result = image;
    // Only an exact RGB match is keyed, and only alpha changes to 0. A key of (255, 255, 255)
    // clears every pure white pixel but leaves (254, 255, 255).
    for (std::size_t i = 0; i + 3 < result.rgba.size(); i += 4)
        if (result.rgba[i] == color.r && result.rgba[i + 1] == color.g && result.rgba[i + 2] == color.b)
            result.rgba[i + 3] = 0;
    return result;
}

}  // namespace

std::shared_ptr<const Raster> withTransparentColor(const Raster& image, Color color)
{
    return std::make_shared<const Raster>(keyedCopy(image, color));
}

namespace {

class KeyedPicture final : public PictureSource {
public:
    KeyedPicture(std::shared_ptr<const PictureSource> picture, Color color, MemoryBudget* memory)
        : picture_(std::move(picture)), color_(color), memory_(memory)
    {
    }
    int width() const override { return picture_->width(); }
    int height() const override { return picture_->height(); }
    // Empty, so exporters embed the keyed pixels rather than the untouched JPEG.
    std::string_view jpegBytes() const override { return {}; }
    std::shared_ptr<const Raster> pixels() const override
    {
        // The source decodes afresh on each call and its raster stays held until this returns, so
        // the source raster and the keyed copy exist together while the copy is made.
        const auto pixels = picture_->pixels();
        if (!pixels)
            return nullptr;
        return chargedPixels(memory_, pixels->width, pixels->height,
                             [&] { return keyedCopy(*pixels, color_); });
    }
    MemoryCharge chargeCopy(std::size_t bytes) const override
    {
        MemoryCharge charge(memory_);
        charge.grow(bytes);
        return charge;
    }

private:
    std::shared_ptr<const PictureSource> picture_;
    Color color_;
    MemoryBudget* memory_;
};

}  // namespace

std::shared_ptr<const PictureSource> withTransparentColor(std::shared_ptr<const PictureSource> picture,
                                                          Color color, MemoryBudget* memory)
{
    if (!picture)
        return nullptr;
    return std::make_shared<const KeyedPicture>(std::move(picture), color, memory);
}

Rect placePicture(int imageWidth, int imageHeight, const Rect& box, const PictureFit& fit)
{
    // A picture without a size is placed as an empty rectangle at the box's corner.
    if (imageWidth <= 0 || imageHeight <= 0)
        return Rect{box.x, box.y, 0, 0};
    double w = imageWidth, h = imageHeight;
    if (fit.stretched) {
        // Stretching without keeping proportions fills the box exactly.
        if (!fit.keepAspectRatio)
            return box;
        // The smaller ratio makes the whole picture fit. A 200 x 100 picture in a 400 x 400 box
        // gets scale min(2, 4) = 2, giving 400 x 200; centred, it starts 100 below the box's top.
        const double scale = std::min(box.w / imageWidth, box.h / imageHeight);
        w = imageWidth * scale;
        h = imageHeight * scale;
    }
    // An unstretched picture keeps its pixel size, which may exceed the box; nothing is clipped
    // here.
    if (fit.center)
        return Rect{box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
    return Rect{box.x, box.y, w, h};
}

Rect autoSizeBox(int imageWidth, int imageHeight, const Rect& box)
{
    // Negative sizes become 0.
    return Rect{box.x, box.y, static_cast<double>(std::max(0, imageWidth)),
                static_cast<double>(std::max(0, imageHeight))};
}

PictureContent makePictureContent(std::shared_ptr<const PictureSource> picture, const Rect& box,
                                  const PictureFit& fit)
{
    PictureContent content;
    // A null picture gets a zero-size placement at the box's corner, as placePicture gives an
    // empty picture.
    if (picture)
        content.placement = placePicture(picture->width(), picture->height(), box, fit);
    else
        content.placement = Rect{box.x, box.y, 0, 0};
    content.picture = std::move(picture);
    return content;
}

}  // namespace pt::engine
