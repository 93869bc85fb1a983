#include "engine/text/font_folder_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/encoding.h"
#include "base/strings.h"

namespace pt::engine {

namespace {

// Families tried, in order, when neither the asked family nor its stand-in is installed:
// the Windows default face, then the free faces a Linux system falls back to.
constexpr std::array kDefaultFamilies{"arial", "dejavu sans", "liberation sans", "segoe ui", "tahoma"};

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

// A name-table string as UTF-8: Windows-platform names are UTF-16 big-endian, Macintosh
// Roman names are taken for ASCII.
std::string decodeName(const FT_SfntName& name)
{
    std::string text;
    if (name.platform_id == TT_PLATFORM_MICROSOFT) {
        for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
            char32_t cp = (char32_t(name.string[i]) << 8) | name.string[i + 1];
            if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < name.string_len) {
                const char32_t low = (char32_t(name.string[i + 2]) << 8) | name.string[i + 3];
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
            appendUtf8(text, cp);
        }
    } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
        for (FT_UInt i = 0; i < name.string_len; ++i)
            if (name.string[i] < 0x80)
                text += static_cast<char>(name.string[i]);
    }
    return text;
}

// The names a face is asked for by, best first: the family of the name table as
// Windows lists it (ID 1), then the typographic family (ID 16) and FreeType's own.
std::vector<std::string> familyNames(FT_Face face)
{
    std::vector<std::string> primary;
    std::vector<std::string> secondary;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name{};
        if (FT_Get_Sfnt_Name(face, i, &name) != 0)
            continue;
        if (name.name_id != TT_NAME_ID_FONT_FAMILY && name.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY)
            continue;
        std::string text = toLowerAscii(trimView(decodeName(name)));
        if (text.empty())
            continue;
        auto& list = name.name_id == TT_NAME_ID_FONT_FAMILY ? primary : secondary;
        if (std::find(list.begin(), list.end(), text) == list.end())
            list.push_back(std::move(text));
    }
    if (face->family_name)
        secondary.push_back(toLowerAscii(face->family_name));
    std::vector<std::string> names = primary;
    for (auto& name : secondary)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    return names;
}

int styleDistance(bool bold, bool italic, bool wantBold, bool wantItalic)
{
    // A wrong slant weighs more than a wrong weight, as in fontconfig's ordering.
    return (italic != wantItalic ? 2 : 0) + (bold != wantBold ? 1 : 0);
}

}  // namespace

FontFolderSource::FontFolderSource(const std::vector<std::string>& folders)
{
    const LibraryPtr library = openLibrary();
    if (!library)
        return;
    for (const std::string& folder : folders) {
        std::error_code error;
        const std::filesystem::path root(std::u8string(folder.begin(), folder.end()));
        std::vector<std::filesystem::path> files;
        for (std::filesystem::directory_iterator it(root, error), end; !error && it != end;
             it.increment(error))
            if (it->is_regular_file(error) && isFontFileName(it->path()))
                files.push_back(it->path());
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            const std::u8string u8 = path.u8string();
            const std::string file(u8.begin(), u8.end());
            FT_Long faceCount = 1;
            for (FT_Long index = 0; index < faceCount; ++index) {
                FT_Face raw = nullptr;
                if (FT_New_Face(library.get(), file.c_str(), index, &raw) != 0)
                    break;
                const FacePtr face(raw);
                faceCount = face->num_faces;
                if (!FT_IS_SCALABLE(face.get()))
                    continue;
                auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_OS2));
                Face entry;
                entry.font = {file, static_cast<int>(index)};
                entry.names = familyNames(face.get());
                entry.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) ||
                             (os2 && os2->version != 0xFFFF && os2->usWeightClass >= 600);
                entry.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
                if (!entry.names.empty())
                    faces_.push_back(std::move(entry));
            }
        }
    }
}

const FontFolderSource::Face* FontFolderSource::bestOfFamily(std::string_view family, bool bold,
                                                             bool italic) const
{
    const std::string wanted = toLowerAscii(trimView(family));
    const Face* best = nullptr;
    int bestScore = 0;
    for (const Face& face : faces_) {
        const auto at = std::find(face.names.begin(), face.names.end(), wanted);
        if (at == face.names.end())
            continue;
        // A face listed under the name as its Windows family beats one that only
        // shares its typographic family (Arial over Arial Narrow for "Arial").
        const int score =
            (at == face.names.begin() ? 0 : 10) + styleDistance(face.bold, face.italic, bold, italic);
        if (!best || score < bestScore) {
            best = &face;
            bestScore = score;
        }
    }
    return best;
}

FontFile FontFolderSource::match(std::string_view family, bool bold, bool italic)
{
    std::vector<std::string> tries{std::string(trimView(family)), substituteFamily(family)};
    for (const char* fallback : kDefaultFamilies)
        tries.emplace_back(fallback);
    for (const std::string& name : tries)
        if (!name.empty())
            if (const Face* face = bestOfFamily(name, bold, italic))
                return face->font;
    return faces_.empty() ? FontFile{} : faces_.front().font;
}

std::vector<FontFile> FontFolderSource::candidatesFor(char32_t cp, std::string_view family, bool bold,
                                                      bool italic)
{
    const std::string wanted = toLowerAscii(trimView(family));
    auto rank = [&](const Face& face) {
        int group = 2;
        if (std::find(face.names.begin(), face.names.end(), wanted) != face.names.end())
            group = 0;
        else
            for (const char* fallback : kDefaultFamilies)
                if (face.names.front() == fallback)
                    group = 1;
        return group * 10 + styleDistance(face.bold, face.italic, bold, italic);
    };
    std::vector<const Face*> ordered;
    for (const Face& face : faces_)
        ordered.push_back(&face);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const Face* a, const Face* b) { return rank(*a) < rank(*b); });

    // Only faces whose character map has the character are worth loading.
    std::vector<FontFile> candidates;
    const LibraryPtr library = openLibrary();
    if (!library)
        return candidates;
    for (const Face* face : ordered) {
        FT_Face raw = nullptr;
        if (FT_New_Face(library.get(), face->font.file.c_str(), face->font.index, &raw) != 0)
            continue;
        const FacePtr opened(raw);
        if (FT_Get_Char_Index(opened.get(), cp) != 0) {
            candidates.push_back(face->font);
            if (candidates.size() == 3)
                break;
        }
    }
    return candidates;
}

}  // namespace pt::engine
