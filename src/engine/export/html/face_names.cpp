/*
 * Gives the family name and bold and italic look of a font face, read with FreeType from its file
 * where possible and otherwise taken from the PostScript name. Answers are cached in byFile_ under
 * file, index and PostScript name, and the most recent face is kept in last_ with its synthetic
 * bold or italic added on top.
 */
#include "engine/export/html/face_names.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/strings.h"

namespace pt::engine::html {

namespace {

// The style words after the family part of a PostScript name.
FaceStyle styleFromPostScriptName(const std::string& name)
{
    FaceStyle style;
    // Only the part after the last dash is searched: "LiberationSans-BoldItalic" gives
    // "bolditalic", setting both flags; a name with no dash sets neither.
    const auto dash = name.rfind('-');
    if (dash == std::string::npos)
        return style;
    const std::string suffix = toLowerAscii(std::string_view(name).substr(dash + 1));
    style.bold = suffix.find("bold") != std::string::npos || suffix.find("black") != std::string::npos;
    style.italic = suffix.find("italic") != std::string::npos || suffix.find("oblique") != std::string::npos;
    return style;
}

}  // namespace

void FaceNames::LibraryDeleter::operator()(FT_LibraryRec_* library) const { FT_Done_FreeType(library); }

FaceNames::FaceNames()
{
    FT_Library library = nullptr;
    // If FreeType fails to start, library_ stays null and read() falls back to the PostScript name
    // for each face.
    if (FT_Init_FreeType(&library) == 0)
        library_.reset(library);
}

FaceNames::~FaceNames() = default;

FaceStyle FaceNames::read(const FaceRef& face)
{
    FT_Face ftFace = nullptr;
    if (!library_ || face.file.empty() ||
        FT_New_Face(library_.get(), face.file.c_str(), face.index, &ftFace) != 0)
        return styleFromPostScriptName(face.postScriptName);
    FaceStyle style;
    // family_name points into the face, so it is copied before FT_Done_Face releases it.
    if (ftFace->family_name)
        style.family = ftFace->family_name;
    style.bold = (ftFace->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    style.italic = (ftFace->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    FT_Done_Face(ftFace);
    return style;
}

const FaceStyle& FaceNames::style(const FaceRef& face)
{
    // Runs after runs use the same face: the last answer is kept for it.
    if (last_ && last_->face == face)
        return last_->style;
    // The PostScript name is part of the key, so references to one file that differ only in that
    // name are cached separately.
    const std::string key = face.file + "|" + std::to_string(face.index) + "|" + face.postScriptName;
    auto found = byFile_.find(key);
    if (found == byFile_.end())
        found = byFile_.emplace(key, read(face)).first;
    // The cached entry is copied into last_ before the synthetic flags are added, so byFile_ keeps
    // the file's own style, and the returned reference points into last_, which the next call
    // replaces.
    Last& last = last_.emplace(Last{face, found->second});
    last.style.bold = last.style.bold || face.syntheticBold;
    last.style.italic = last.style.italic || face.syntheticItalic;
    return last.style;
}

}  // namespace pt::engine::html
