#pragma once
// What a font source knows of one installed face: where it is, the names it is asked
// for by and its style, all read from the file itself with FreeType, so that every
// source describes the same file the same way.

#include <string>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace pt::engine {

// One face in a font file (a collection holds several, told apart by index).
struct FontFile {
    std::string file;
    int index = 0;
    bool operator==(const FontFile&) const = default;
};

// The style of a face in the units of the OpenType OS/2 table.
struct FaceStyle {
    int weight = 400;  // 100 (thin) .. 900 (black); 400 regular, 700 bold
    int width = 100;   // percent of the normal width: 75 condensed, 100 normal
    bool italic = false;
    bool bold() const { return weight >= 600; }
};

struct InstalledFace {
    FontFile font;
    std::vector<std::string> names;  // lower case, the Windows family (name ID 1) first
    FaceStyle style;
    long revision = 0;  // the head table's font revision (16.16): a later file wins a tie
};

FaceStyle faceStyleOf(FT_FaceRec_* face);

// The faces of one font file (a collection holds several) that can be scaled and have a
// family name; none when FreeType cannot read the file.
std::vector<InstalledFace> readInstalledFaces(FT_LibraryRec_* library, const std::string& file);

// One face of a file, when it can be read and scaled.
bool readInstalledFace(FT_LibraryRec_* library, const FontFile& font, InstalledFace& into);

}  // namespace pt::engine
