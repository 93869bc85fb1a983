#pragma once
// Font lookup for the engine: maps a template's family and style to an installed font
// file (with metric-compatible stand-ins for the Windows families), keeps the loaded
// FreeType and HarfBuzz faces for the lifetime of the library, and finds fallback faces
// for characters the chosen face lacks.

#include <bitset>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prepared/prepared_report.h"
#include "engine/text/font_source.h"

struct FT_FaceRec_;
struct hb_font_t;

namespace pt::engine {

// Vertical metrics of a face at one pixel size, in px (positive numbers).
struct FaceMetrics {
    double ascent = 0;             // baseline to the top of the line box
    double descent = 0;            // baseline to the bottom of the line box
    double underlinePosition = 0;  // below the baseline
    double underlineThickness = 0;
    double strikeoutPosition = 0;  // above the baseline
    double strikeoutThickness = 0;
    double height() const { return ascent + descent; }
};

// One loaded font face. Owned by a FontLibrary; references stay valid while it lives.
class FontFace {
public:
    FontFace(std::shared_ptr<const FaceRef> ref, FT_FaceRec_* ftFace, hb_font_t* hbFont);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::shared_ptr<const FaceRef>& ref() const { return ref_; }
    FT_FaceRec_* ftFace() const { return ftFace_; }
    // A HarfBuzz font scaled to font units (one unit per design unit).
    hb_font_t* hbFont() const { return hbFont_; }
    int unitsPerEm() const;
    bool hasCodePoint(char32_t cp) const;
    // Metrics at a pixel size (em height in px).
    FaceMetrics metrics(double pixelSize) const;

private:
    std::shared_ptr<const FaceRef> ref_;
    FT_FaceRec_* ftFace_;
    hb_font_t* hbFont_;
    std::bitset<128> asciiCovered_;  // asked for every character of most texts
    // Texts of one size follow each other: the last size's metrics are kept.
    mutable double metricsSize_ = -1;
    mutable FaceMetrics metrics_;
};

// The pixel em size the platform uses for a font size in points at 96 dpi: the point
// size is turned into a whole character height in pixels.
double pixelSizeOfPoints(double points);

class FontLibrary {
public:
    // Fonts of the system the program runs on. Both throw pt::Exception "No font is
    // installed" when the source has no font at all.
    FontLibrary();
    // Fonts of the given source only.
    explicit FontLibrary(std::unique_ptr<FontSource> source);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The free family used in place of a Windows family ("Arial" -> "Liberation Sans");
    // the name itself when no stand-in is known.
    static std::string substituteFamily(std::string_view family);

    // The best installed face for a family and style (see FontSource::match); a heavy
    // family whose stand-in has no bold face installed is emboldened when drawn.
    const FontFace& face(std::string_view family, bool bold, bool italic);

    // A face that has `cp`, for text the primary face cannot show: the primary face
    // itself when it has the character, else an installed face that does (same style
    // when possible, bold when the primary face is); the primary face when no installed
    // font has it.
    const FontFace& faceFor(const FontFace& primary, char32_t cp, bool bold, bool italic);

    // The characters no installed face has, in the order they were first asked for
    // since the last call, each once; the text shaper draws a replacement mark for them.
    std::vector<char32_t> takeUncovered();

private:
    const FontFace& lookUp(std::string_view family, bool bold, bool italic);
    // Loads (once) a font file face; the wanted style decides its synthetic flags.
    const FontFace& load(const std::string& file, int index, bool bold, bool italic);

    struct FreeTypeHandle;
    std::unique_ptr<FreeTypeHandle> freetype_;
    std::unique_ptr<FontSource> source_;
    std::map<std::string, std::unique_ptr<FontFace>> faces_;  // by file|index|flags
    std::map<std::string, const FontFace*> byRequest_;        // by family|bold|italic
    // The last requests as they were written: a report asks for a few fonts again and
    // again, and the family's key costs more to build than the face to find.
    struct RecentRequest {
        std::string family;
        bool bold = false, italic = false;
        const FontFace* face = nullptr;
    };
    std::vector<RecentRequest> recent_;
    std::map<std::string, const FontFace*> fallbackByRequest_;           // by primary|style|cp
    std::map<std::string, std::vector<const FontFace*>> fallbacksUsed_;  // by primary|style
    std::vector<char32_t> uncovered_;
    std::set<char32_t> uncoveredSeen_;
};

}  // namespace pt::engine
