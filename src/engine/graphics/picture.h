#pragma once
// Pictures of picture objects: decoding PNG, JPEG and BMP bytes into a raster, and
// where the raster goes inside the object's box.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/memory_budget.h"
#include "engine/prepared/prepared_report.h"

namespace pt::engine {

// Bytes that are no picture we can read, or a damaged one.
class PictureError : public pt::Exception {
public:
    using pt::Exception::Exception;
};

// The largest picture the engine decodes: 64 Mi pixels (8192 x 8192), 256 MiB as RGBA.
// A picture's header can claim any size at all; a few kilobytes of PNG can ask for
// gigabytes.
inline constexpr std::int64_t kMaxPicturePixels = 64LL * 1024 * 1024;

// A picture whose header asks for more than kMaxPicturePixels.
class PictureTooLargeError : public PictureError {
public:
    using PictureError::PictureError;
};

struct DecodedPicture {
    std::shared_ptr<const Raster> image;
    std::string jpegBytes;  // the original bytes when the source was a JPEG
};

// Reads a picture's format and size from its header alone and keeps the bytes for the
// exporter that draws it. By content (signature), not by a name: PNG, JPEG, or a BMP file
// (with or without its 14-byte file header, or behind its own 4-byte length). Throws
// PictureError for bytes we cannot read, PictureTooLargeError above the limit. Its pixels
// (4 bytes each) are charged to `memory` (null: not counted) for as long as an exporter
// keeps them; pixels() throws MemoryBudgetExceeded when they do not fit.
std::shared_ptr<const PictureSource> openPicture(std::string bytes, MemoryBudget* memory = nullptr);

// The same checks, then the pixels. Throws PictureError.
DecodedPicture decodePicture(std::string_view bytes);

// A copy of `image` in which every pixel of `color` is fully transparent: the picture
// object's Transparent flag with its TransparentColor.
std::shared_ptr<const Raster> withTransparentColor(const Raster& image, Color color);

// The picture drawn with every pixel of `color` see-through. Its pixels are the
// source's with that colour cleared; it offers no JPEG bytes, so a PDF embeds the
// pixels with their mask rather than the opaque original.
// The copy of the pixels is charged to `memory` as openPicture's are.
std::shared_ptr<const PictureSource> withTransparentColor(std::shared_ptr<const PictureSource> picture,
                                                          Color color, MemoryBudget* memory = nullptr);

// The picture object's sizing flags, as the template gives them.
struct PictureFit {
    bool stretched = true;        // scale into the box
    bool keepAspectRatio = true;  // when stretched, keep the picture's proportions
    bool center = false;          // centre in the box (else the top-left corner)
};

// Where a picture of `imageWidth` x `imageHeight` pixels is drawn inside `box`. An
// unstretched picture keeps one pixel per px.
Rect placePicture(int imageWidth, int imageHeight, const Rect& box, const PictureFit& fit);

// The box of an AutoSize picture object: its top-left corner stays, its size becomes
// the picture's size in px.
Rect autoSizeBox(int imageWidth, int imageHeight, const Rect& box);

// The content of a picture item for `box`.
PictureContent makePictureContent(std::shared_ptr<const PictureSource> picture, const Rect& box,
                                  const PictureFit& fit);

}  // namespace pt::engine
