/*
 * Reads every font file directly inside the given folders into a list of installed faces, once, at
 * construction. It uses a FreeType library that lives only for that scan. facesOfFamily and
 * firstFace answer from that list. candidatesFor ranks all faces by family and style, then opens
 * them one by one with a fresh FreeType library until three map the character.
 */
#include "engine/text/font_folder_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/strings.h"

namespace pt::engine {

namespace {

// These deleters let unique_ptr release FreeType handles on every return path.
struct LibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using LibraryPtr = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceCloser>;

LibraryPtr openLibrary()
{
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    return LibraryPtr(library);
}

bool isFontFileName(const std::filesystem::path& path)
{
    const std::string extension = toLowerAscii(path.extension().string());
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc" || extension == ".otc";
}

// When a regular upright face is wanted, an italic regular face scores 2, an upright bold one 1
// and an italic bold one 3.
int styleDistance(const FaceStyle& style, bool wantBold, bool wantItalic)
{
    // A wrong slant weighs more than a wrong weight, as in fontconfig's ordering.
    return (style.italic != wantItalic ? 2 : 0) + (style.bold() != wantBold ? 1 : 0);
}

}  // namespace

FontFolderSource::FontFolderSource(const std::vector<std::string>& folders)
{
    const LibraryPtr library = openLibrary();
    if (!library)
        return;
    for (const std::string& folder : folders) {
        std::error_code error;
        // The folder string is taken as UTF-8 bytes, so non-ASCII names convert to the native path
        // encoding.
        const std::filesystem::path root(std::u8string(folder.begin(), folder.end()));
        std::vector<std::filesystem::path> files;
        // Errors come back as codes, so a missing or unreadable folder only ends its own loop
        // without throwing, and the next folder is still scanned.
        for (std::filesystem::directory_iterator it(root, error), end; !error && it != end;
             it.increment(error))
            if (it->is_regular_file(error) && isFontFileName(it->path()))
                files.push_back(it->path());
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            const std::u8string u8 = path.u8string();
            // One file may give several faces, and each is kept as its own entry.
            for (InstalledFace& face : readInstalledFaces(library.get(), std::string(u8.begin(), u8.end())))
                faces_.push_back(std::move(face));
        }
    }
}

std::vector<InstalledFace> FontFolderSource::facesOfFamily(const std::string& family)
{
    std::vector<InstalledFace> faces;
    for (const InstalledFace& face : faces_)
        if (std::find(face.names.begin(), face.names.end(), family) != face.names.end())
            faces.push_back(face);
    return faces;
}

std::optional<FontFile> FontFolderSource::firstFace()
{
    if (faces_.empty())
        return std::nullopt;
    return faces_.front().font;
}

std::vector<FontFile> FontFolderSource::candidatesFor(char32_t cp, std::string_view family, bool bold,
                                                      bool italic)
{
    const std::string wanted = toLowerAscii(trimView(family));
    const auto& defaults = defaultFamilies();
    auto rank = [&](const InstalledFace& face) {
        // Faces naming the wanted family rank 0 to 3, faces whose first name is a default family
        // rank 10 to 13, and all others 20 to 23; styleDistance gives the units.
        int group = 2;
        if (std::find(face.names.begin(), face.names.end(), wanted) != face.names.end())
            group = 0;
        else if (std::find(defaults.begin(), defaults.end(), face.names.front()) != defaults.end())
            group = 1;
        return group * 10 + styleDistance(face.style, bold, italic);
    };
    std::vector<const InstalledFace*> ordered;
    for (const InstalledFace& face : faces_)
        ordered.push_back(&face);
    // stable_sort keeps the sorted scan order among equal ranks, so ties go to the face found
    // first.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const InstalledFace* a, const InstalledFace* b) { return rank(*a) < rank(*b); });

    // Only faces whose character map has the character are worth loading.
    std::vector<FontFile> candidates;
    const LibraryPtr library = openLibrary();
    if (!library)
        return candidates;
    for (const InstalledFace* face : ordered) {
        FT_Face raw = nullptr;
        if (FT_New_Face(library.get(), face->font.file.c_str(), face->font.index, &raw) != 0)
            continue;
        const FacePtr opened(raw);
        if (FT_Get_Char_Index(opened.get(), cp) != 0) {
            candidates.push_back(face->font);
            // At most three candidates are returned; faces that fail to open or lack the character
            // are skipped.
            if (candidates.size() == 3)
                break;
        }
    }
    return candidates;
}

}  // namespace pt::engine
