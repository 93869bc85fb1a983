#include "engine/graphics/picture.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/picture_codecs.h"

namespace pt::engine {

namespace {

bool startsWith(std::string_view bytes, std::string_view signature)
{
    return bytes.size() >= signature.size() && bytes.substr(0, signature.size()) == signature;
}

std::uint32_t readLe32(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

}  // namespace

DecodedPicture decodePicture(std::string_view bytes)
{
    DecodedPicture picture;
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n")) {
        picture.image = std::make_shared<Raster>(decodePng(bytes));
        return picture;
    }
    if (startsWith(bytes, "\xFF\xD8\xFF")) {
        picture.image = std::make_shared<Raster>(decodeJpeg(bytes));
        picture.jpegBytes = std::string(bytes);
        return picture;
    }
    if (startsWith(bytes, "BM")) {
        picture.image = std::make_shared<Raster>(decodeBmp(bytes));
        return picture;
    }
    // A bitmap stored with its own 4-byte length in front.
    if (bytes.size() > 6 && bytes.substr(4, 2) == "BM" && readLe32(bytes, 0) == bytes.size() - 4) {
        picture.image = std::make_shared<Raster>(decodeBmp(bytes.substr(4)));
        return picture;
    }
    // A device-independent bitmap without its file header.
    if (bytes.size() >= 16) {
        const std::uint32_t headerSize = readLe32(bytes, 0);
        if (headerSize == 12 || headerSize == 40 || headerSize == 52 || headerSize == 56 ||
            headerSize == 108 || headerSize == 124) {
            picture.image = std::make_shared<Raster>(decodeBmp(bytes));
            return picture;
        }
    }
    throw PictureError("Unsupported picture format");
}

std::shared_ptr<const Raster> withTransparentColor(const Raster& image, Color color)
{
    auto result = std::make_shared<Raster>(image);
    for (std::size_t i = 0; i + 3 < result->rgba.size(); i += 4)
        if (result->rgba[i] == color.r && result->rgba[i + 1] == color.g && result->rgba[i + 2] == color.b)
            result->rgba[i + 3] = 0;
    return result;
}

Rect placePicture(int imageWidth, int imageHeight, const Rect& box, const PictureFit& fit)
{
    if (imageWidth <= 0 || imageHeight <= 0)
        return Rect{box.x, box.y, 0, 0};
    double w = imageWidth, h = imageHeight;
    if (fit.stretched) {
        if (!fit.keepAspectRatio)
            return box;
        const double scale = std::min(box.w / imageWidth, box.h / imageHeight);
        w = imageWidth * scale;
        h = imageHeight * scale;
    }
    if (fit.center)
        return Rect{box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
    return Rect{box.x, box.y, w, h};
}

Rect autoSizeBox(int imageWidth, int imageHeight, const Rect& box)
{
    return Rect{box.x, box.y, static_cast<double>(std::max(0, imageWidth)),
                static_cast<double>(std::max(0, imageHeight))};
}

PictureContent makePictureContent(const DecodedPicture& picture, const Rect& box,
                                  const PictureFit& fit)
{
    PictureContent content;
    content.image = picture.image;
    content.jpegBytes = picture.jpegBytes;
    if (picture.image)
        content.placement = placePicture(picture.image->width, picture.image->height, box, fit);
    else
        content.placement = Rect{box.x, box.y, 0, 0};
    return content;
}

}  // namespace pt::engine
