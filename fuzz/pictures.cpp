// Picture bytes as a picture object gets them: recognised by signature (PNG, JPEG, BMP
// with or without its file header; GIF and metafiles are recognised but not drawn),
// opened from the header as layout does, decoded as an exporter does, made transparent
// in one colour and placed in a box. A decoded raster must hold exactly width x height
// pixels, the size the header promised.

#include "engine/graphics/picture.h"
#include "engine/model/picture_data.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pt::engine;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    model::detectPictureFormat(bytes);
    try {
        const DecodedPicture picture = decodePicture(bytes);
        const Raster& image = *picture.image;
        if (image.width <= 0 || image.height <= 0 ||
            image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
            std::abort();
        withTransparentColor(image, Color::rgb(255, 255, 255));
        const auto source = openPicture(std::string(bytes));
        if (source->width() != image.width || source->height() != image.height)
            std::abort();
        const Rect box{10, 20, 150, 90};
        for (const PictureFit fit : {PictureFit{true, true, true}, PictureFit{false, false, false}})
            makePictureContent(source, box, fit);
        autoSizeBox(image.width, image.height, box);
    } catch (const PictureError&) {
    }
    return 0;
}
