#pragma once
// cairo font faces over FreeType faces loaded from the files the text layout chose.

#include "engine/prepared/prepared_report.h"

#include <cairo.h>

#include <map>
#include <string>
#include <utility>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace pt::engine::raster {

class FontFaceCache {
public:
    FontFaceCache();
    ~FontFaceCache();
    FontFaceCache(const FontFaceCache&) = delete;
    FontFaceCache& operator=(const FontFaceCache&) = delete;

    // The face for a run; nullptr when the file cannot be loaded.
    cairo_font_face_t* face(const FaceRef& ref);

private:
    FT_Library library_ = nullptr;
    std::map<std::tuple<std::string, int, bool, bool>, std::pair<FT_Face, cairo_font_face_t*>> faces_;
};

}  // namespace pt::engine::raster
