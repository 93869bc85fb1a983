#include "engine/export/jpeg/font_face_cache.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <tuple>

namespace pt::engine::raster {

namespace {

// cairo keeps font faces in caches of its own past our last reference, and their
// FreeType faces must stay valid until it lets go; so the library lives as long as the
// process and each face is released by cairo itself.
FT_Library sharedLibrary()
{
    static FT_Library library = [] {
        FT_Library created = nullptr;
        return FT_Init_FreeType(&created) == 0 ? created : nullptr;
    }();
    return library;
}

}  // namespace

FontFaceCache::FontFaceCache() : library_(sharedLibrary()) {}

FontFaceCache::~FontFaceCache()
{
    for (auto& [key, entry] : faces_)
        cairo_font_face_destroy(entry.second);
}

namespace {
const cairo_user_data_key_t kFtFaceKey{};
void releaseFtFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }
}  // namespace

cairo_font_face_t* FontFaceCache::face(const FaceRef& ref)
{
    auto key = std::make_tuple(ref.file, ref.index, ref.syntheticBold, ref.syntheticItalic);
    if (auto it = faces_.find(key); it != faces_.end())
        return it->second.second;
    if (!library_)
        return nullptr;
    FT_Face ftFace = nullptr;
    if (FT_New_Face(library_, ref.file.c_str(), ref.index, &ftFace) != 0)
        return nullptr;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    if (cairo_font_face_set_user_data(face, &kFtFaceKey, ftFace, releaseFtFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        FT_Done_Face(ftFace);
        return nullptr;
    }
    unsigned synthesize = 0;
    if (ref.syntheticBold)
        synthesize |= CAIRO_FT_SYNTHESIZE_BOLD;
    if (ref.syntheticItalic)
        synthesize |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
    if (synthesize)
        cairo_ft_font_face_set_synthesize(face, synthesize);
    faces_.emplace(key, std::make_pair(ftFace, face));
    return face;
}

}  // namespace pt::engine::raster
