#pragma once
// The fonts of one document: each font file face used by a glyph run becomes one
// embedded subset (Type0 with Identity-H over a CID font whose CIDs are the face's
// glyph ids), with widths taken from the font program and a ToUnicode map built from
// the clusters the glyphs stand for.

#include "engine/export/pdf/pdf_objects.h"
#include "engine/prepared/prepared_report.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pt::engine::pdf {

class EmbeddedFont {
public:
    EmbeddedFont(const FaceRef& face, int objectNumber, std::string resourceName);
    ~EmbeddedFont();
    EmbeddedFont(const EmbeddedFont&) = delete;
    EmbeddedFont& operator=(const EmbeddedFont&) = delete;

    const std::string& resourceName() const { return resourceName_; }
    int objectNumber() const { return objectNumber_; }

    // Advance of a glyph in 1/1000 text space units, as written to /W.
    double width(std::uint32_t gid) const;

    // The glyph's ink box in 1/1000 text space units, y up from the baseline; false for
    // a glyph without an outline.
    struct InkBox {
        double left = 0, right = 0, bottom = 0, top = 0;
    };
    bool inkBox(std::uint32_t gid, InkBox& box) const;

    // Marks a glyph as used and tries to let it stand for `text` in the ToUnicode map.
    // False when the glyph already stands for another text (the caller then marks the
    // occurrence with its actual text).
    bool use(std::uint32_t gid, const std::string& text);

    // Marks a glyph as used without a claim on its text (a glyph inside a cluster).
    void use(std::uint32_t gid);

    // True when the face maps characters only through a symbol cmap, so the characters
    // a run was typed with say nothing of the glyphs drawn (Symbol: "a" draws alpha).
    bool symbolCmap() const { return symbolCmap_; }
    // True for the Symbol font itself, whose codes follow the Symbol encoding.
    bool symbolEncoding() const { return symbolEncoding_; }

    // A character outside the private use areas that the face's cmap maps to the glyph,
    // as UTF-8; empty when there is none.
    std::string unicodeMeaning(std::uint32_t gid);

    // Writes the subset font program, descriptor, CID font, ToUnicode map and the Type0
    // font at objectNumber().
    void write(ObjectTable& objects);

private:
    struct Handles;
    std::unique_ptr<Handles> hb_;
    int objectNumber_;
    std::string resourceName_;
    std::string postScriptName_;
    unsigned upem_ = 1000;
    // By glyph id, grown on demand: a lookup per glyph shown must cost no search.
    std::vector<bool> used_;
    std::vector<std::string> unicode_;  // the UTF-8 text a glyph stands for; empty: none yet
    bool symbolCmap_ = false;
    bool symbolEncoding_ = false;
    std::optional<std::map<std::uint32_t, char32_t>> meanings_;  // gid -> character
    mutable std::vector<double> widths_;                         // NaN: not yet read
    enum class Ink : std::uint8_t { Unknown, None, Known };
    mutable std::vector<Ink> inkKnown_;
    mutable std::vector<InkBox> inkBoxes_;

    void markUsed(std::uint32_t gid);
    std::vector<std::uint32_t> usedGlyphs() const;  // ascending

    std::string subsetProgram(bool& isCff) const;
    std::string toUnicodeCMap();
    std::string widthArray() const;
    std::string subsetTag() const;
};

// Every font of the document, keyed by font file and face index.
class FontSet {
public:
    EmbeddedFont& get(const FaceRef& face, ObjectTable& objects);
    void writeAll(ObjectTable& objects);

private:
    using Key = std::pair<std::string, int>;
    std::map<Key, std::unique_ptr<EmbeddedFont>> fonts_;
    // The font of the last lookup: runs in a row mostly share a face.
    const Key* lastKey_ = nullptr;
    EmbeddedFont* lastFont_ = nullptr;
};

}  // namespace pt::engine::pdf
