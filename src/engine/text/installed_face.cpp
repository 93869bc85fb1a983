/*
 * Reads installed font files with FreeType into InstalledFace records. readInstalledFaces opens
 * each face of a file in turn and learns the face count from the first one it opens;
 * readInstalledFace opens one known face. Both skip faces that cannot be scaled and hand the rest
 * to describe, which takes the names from the name table, the style from the OS/2 table and the
 * style flags, and the revision from the head table. A face counts only when it has at least one
 * family name. Each opened face is held in a FacePtr, so FreeType releases it on every return
 * path.
 */
#include "engine/text/installed_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <memory>

#include "base/encoding.h"
#include "base/strings.h"

namespace pt::engine {

namespace {

// Deleter for FacePtr: FT_Done_Face runs when the pointer leaves scope, including the early
// returns of readInstalledFace.
struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// A name-table string as UTF-8: Windows-platform names are UTF-16 big-endian, Macintosh
// Roman names are taken for ASCII.
std::string decodeName(const FT_SfntName& name)
{
    std::string text;
    if (name.platform_id == TT_PLATFORM_MICROSOFT) {
        for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
            // Two bytes make one UTF-16 unit, high byte first; the bytes 0x00 0x41 give 'A'.
            char32_t cp = (char32_t(name.string[i]) << 8) | name.string[i + 1];
            // A high surrogate with at least one more unit after it joins that unit into one code
            // point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra step
            // skips the low unit.
            if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < name.string_len) {
                const char32_t low = (char32_t(name.string[i + 2]) << 8) | name.string[i + 3];
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
            appendUtf8(text, cp);
        }
    } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
        // Roman bytes of 0x80 and above are dropped, so only the ASCII part of the name is kept.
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
    // Separate lists keep the ID 1 names ahead of the ID 16 names, whatever order the table lists
    // its entries in.
    std::vector<std::string> primary;
    std::vector<std::string> secondary;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name{};
        if (FT_Get_Sfnt_Name(face, i, &name) != 0)
            continue;
        if (name.name_id != TT_NAME_ID_FONT_FAMILY && name.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY)
            continue;
        // Trimming and lower-casing fold the same family in several language entries into one
        // entry; a name already in its list is skipped.
        std::string text = toLowerAscii(trimView(decodeName(name)));
        if (text.empty())
            continue;
        auto& list = name.name_id == TT_NAME_ID_FONT_FAMILY ? primary : secondary;
        if (std::find(list.begin(), list.end(), text) == list.end())
            list.push_back(std::move(text));
    }
    // FreeType's own family name goes after the typographic names, and the merge below drops it if
    // it is already there.
    if (face->family_name)
        secondary.push_back(toLowerAscii(face->family_name));
    // The merge puts the ID 1 names first, then each secondary name not yet present, so every name
    // appears once.
    std::vector<std::string> names = primary;
    for (auto& name : secondary)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    return names;
}

// OS/2 usWidthClass 1..9 as percent of the normal width.
constexpr std::array<int, 9> kWidthPercent{50, 63, 75, 88, 100, 113, 125, 150, 200};

void describe(FT_Face face, const FontFile& font, InstalledFace& into)
{
    into.font = font;
    into.names = familyNames(face);
    into.style = faceStyleOf(face);
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    // A face without a head table gets revision 0.
    into.revision = head ? static_cast<long>(head->Font_Revision) : 0;
}

}  // namespace

FaceStyle faceStyleOf(FT_FaceRec_* face)
{
    FaceStyle style;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // An OS/2 version of 0xFFFF is taken as no table, so weight and width keep their defaults of
    // 400 and 100.
    const bool hasOs2 = os2 && os2->version != 0xFFFF;
    // Class 7 becomes 700. A value from 10 to 99 or above 1000 leaves the weight at 400.
    if (hasOs2 && os2->usWeightClass >= 1 && os2->usWeightClass <= 9)
        style.weight = os2->usWeightClass * 100;  // some old fonts give the class, not the weight
    else if (hasOs2 && os2->usWeightClass >= 100 && os2->usWeightClass <= 1000)
        style.weight = os2->usWeightClass;
    // The style bit wins over a table that calls a bold face regular.
    if ((face->style_flags & FT_STYLE_FLAG_BOLD) && style.weight < 600)
        style.weight = 700;
    // Width class 3 reads kWidthPercent[2], which is 75. Classes outside 1..9 keep 100.
    if (hasOs2 && os2->usWidthClass >= 1 && os2->usWidthClass <= 9)
        style.width = kWidthPercent[os2->usWidthClass - 1];
    style.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    return style;
}

bool readInstalledFace(FT_LibraryRec_* library, const FontFile& font, InstalledFace& into)
{
    FT_Face raw = nullptr;
    // A file FreeType cannot open gives false and leaves `into` untouched.
    if (FT_New_Face(library, font.file.c_str(), font.index, &raw) != 0)
        return false;
    const FacePtr face(raw);
    if (!FT_IS_SCALABLE(face.get()))
        return false;
    describe(face.get(), font, into);
    return !into.names.empty();
}

std::vector<InstalledFace> readInstalledFaces(FT_LibraryRec_* library, const std::string& file)
{
    std::vector<InstalledFace> faces;
    // The count starts at 1 so the first face is opened; after that num_faces bounds the loop, and
    // a collection of 4 faces reads indices 0 to 3.
    FT_Long faceCount = 1;
    for (FT_Long index = 0; index < faceCount; ++index) {
        FT_Face raw = nullptr;
        // An open that fails ends the loop and keeps the faces read so far.
        if (FT_New_Face(library, file.c_str(), index, &raw) != 0)
            break;
        const FacePtr face(raw);
        faceCount = face->num_faces;
        // A face that cannot be scaled is left out, but the loop still goes on to the next index.
        if (!FT_IS_SCALABLE(face.get()))
            continue;
        InstalledFace entry;
        describe(face.get(), {file, static_cast<int>(index)}, entry);
        if (!entry.names.empty())
            faces.push_back(std::move(entry));
    }
    return faces;
}

}  // namespace pt::engine
