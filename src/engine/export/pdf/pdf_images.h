#pragma once
// Picture XObjects: original JPEG bytes pass through as DCTDecode when PDF/A allows
// their colour space; everything else is Flate-compressed RGB with an SMask for alpha.
// The same picture drawn on many pages (a logo in a page header) is stored once, and
// pixels are decoded only here, when the page that shows the picture is written.

#include "engine/export/pdf/pdf_objects.h"
#include "engine/prepared/prepared_report.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pt::engine::pdf {

struct JpegInfo {
    int width = 0, height = 0, components = 0;
};

// Reads the frame header of a JPEG; nothing when the bytes hold no baseline, extended
// or progressive Huffman frame.
std::optional<JpegInfo> readJpegInfo(std::string_view bytes);

class ImageSet {
public:
    // The object number of the picture's image XObject, or 0 when it has nothing to draw.
    int get(const PictureContent& picture, ObjectTable& objects);

private:
    // Each picture is decoded and stored once, however often it is drawn; 0 for one
    // with nothing to draw. Pages come and go, so a picture is known by its address
    // only while it lives: a new picture at a freed one's address is another picture.
    struct Stored {
        std::weak_ptr<const PictureSource> picture;
        int objectNumber = 0;
    };
    std::map<const PictureSource*, Stored> byPicture_;

    int write(const PictureSource& picture, ObjectTable& objects);

    int writeJpeg(const std::string& bytes, const JpegInfo& info, ObjectTable& objects);
    int writeRaster(const Raster& raster, ObjectTable& objects);
};

}  // namespace pt::engine::pdf
