/*
 * Loads and caches font faces. face() checks a short list of recent requests. Otherwise lookUp
 * builds a FontRequest, lets the source match a file, and load() opens it with FreeType and
 * HarfBuzz under a key of file, index and synthetic flags. faceFor picks per-character fallbacks
 * and records characters nothing covers. Faces live in faces_ until destruction, and the other
 * caches hold raw pointers into it.
 */
#include "engine/text/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/errors.h"
#include "base/strings.h"

namespace pt::engine {

namespace {

// Face 0 of a.ttf that needs only synthetic bold gives "a.ttf|0|B-".
std::string faceKey(const std::string& file, int index, bool syntheticBold, bool syntheticItalic)
{
    return file + '|' + std::to_string(index) + '|' + (syntheticBold ? 'B' : '-') +
           (syntheticItalic ? 'I' : '-');
}

}  // namespace

struct FontLibrary::FreeTypeHandle {
    FT_Library library = nullptr;
    FreeTypeHandle()
    {
        if (FT_Init_FreeType(&library) != 0)
            throw pt::Exception("Cannot initialise the font renderer");
    }
    ~FreeTypeHandle() { FT_Done_FreeType(library); }
};

FontFace::FontFace(std::shared_ptr<const FaceRef> ref, FT_FaceRec_* ftFace, hb_font_t* hbFont)
    : ref_(std::move(ref)), ftFace_(ftFace), hbFont_(hbFont)
{
    // Code points 0 to 127 are checked once, so hasCodePoint answers them from the bitset; glyph 0
    // is the missing glyph and counts as not covered.
    for (char32_t cp = 0; cp < asciiCovered_.size(); ++cp) {
        hb_codepoint_t glyph = 0;
        asciiCovered_[cp] = hb_font_get_nominal_glyph(hbFont_, cp, &glyph) && glyph != 0;
    }
}

FontFace::~FontFace()
{
    hb_font_destroy(hbFont_);
    FT_Done_Face(ftFace_);
}

int FontFace::unitsPerEm() const { return ftFace_->units_per_EM ? ftFace_->units_per_EM : 1000; }

bool FontFace::hasCodePoint(char32_t cp) const
{
    if (cp < asciiCovered_.size())
        return asciiCovered_[cp];
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(hbFont_, cp, &glyph) && glyph != 0;
}

FaceMetrics FontFace::metrics(double pixelSize) const
{
    if (pixelSize == metricsSize_)
        return metrics_;
    // At 16 px with 2048 units per em the scale is 0.0078125, so a usWinAscent of 1854 gives about
    // 14.48 px.
    const double scale = pixelSize / unitsPerEm();
    FaceMetrics m;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ftFace_, FT_SFNT_OS2));
    // The Windows ascent and descent make the platform's line box.
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
        m.ascent = os2->usWinAscent * scale;
        m.descent = os2->usWinDescent * scale;
    } else {
        // This branch runs with no usable OS/2 table or with both Windows values zero; FreeType's
        // descender is negative, so it is negated.
        m.ascent = ftFace_->ascender * scale;
        m.descent = -ftFace_->descender * scale;
    }
    // Negated for the same reason, so a position below the baseline comes out positive.
    m.underlinePosition = -ftFace_->underline_position * scale;
    m.underlineThickness = std::max(1.0, ftFace_->underline_thickness * scale);
    if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        m.strikeoutPosition = os2->yStrikeoutPosition * scale;
        m.strikeoutThickness = std::max(1.0, os2->yStrikeoutSize * scale);
    } else {
        // Without a strikeout size, the line sits at 30% of the ascent and takes the underline
        // thickness.
        m.strikeoutPosition = m.ascent * 0.3;
        m.strikeoutThickness = m.underlineThickness;
    }
    // A position at or above the baseline falls back to 40% of the descent.
    if (m.underlinePosition <= 0)
        m.underlinePosition = m.descent * 0.4;
    metricsSize_ = pixelSize;
    metrics_ = m;
    return m;
}

double pixelSizeOfPoints(double points)
{
    // Size in points becomes a whole character height in pixels, rounded half away
    // from zero, as the platform's font objects do at 96 dpi.
    const double px = std::round(std::abs(points) * 96.0 / 72.0);
    // 10 pt gives 13.33 and rounds to 13 px, and 12 pt gives exactly 16; a negative size counts by
    // its absolute value, and anything that rounds to 0 becomes 1.
    return std::max(1.0, px);
}

FontLibrary::FontLibrary() : FontLibrary(makeSystemFontSource()) {}

FontLibrary::FontLibrary(std::unique_ptr<FontSource> source)
    : freetype_(std::make_unique<FreeTypeHandle>()), source_(std::move(source))
{
    // Without a font no text can be laid out: the run stops here rather than make a
    // report with its texts missing.
    if (!source_->hasAnyFont())
        throw pt::Exception("No font is installed");
}

FontLibrary::~FontLibrary()
{
    // Faces must go before the FreeType library that made them.
    recent_.clear();
    byRequest_.clear();
    fallbackByRequest_.clear();
    fallbacksUsed_.clear();
    faces_.clear();
}

std::string FontLibrary::substituteFamily(std::string_view family)
{
    return pt::engine::substituteFamily(family);
}

const FontFace& FontLibrary::load(const std::string& file, int index, bool bold, bool italic)
{
    FT_Face ftFace = nullptr;
    if (FT_New_Face(freetype_->library, file.c_str(), index, &ftFace) != 0)
        throw pt::Exception("Cannot load font file \"" + file + "\"");
    // The face's own style decides what must be synthesised.
    const FaceStyle style = faceStyleOf(ftFace);
    // A bold file asked for bold gets no synthetic bold, while a regular file asked for bold gets
    // the B flag.
    const bool syntheticBold = bold && !style.bold();
    const bool syntheticItalic = italic && !style.italic;

    const std::string key = faceKey(file, index, syntheticBold, syntheticItalic);
    if (auto it = faces_.find(key); it != faces_.end()) {
        // A face already loaded under the same key is reused, and the FreeType face just opened is
        // released.
        FT_Done_Face(ftFace);
        return *it->second;
    }

    // HarfBuzz reads the file itself, and the blob and face are released once the font holds its
    // own reference to them.
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
    hb_blob_destroy(blob);
    hb_font_t* hbFont = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    const int upem = ftFace->units_per_EM ? ftFace->units_per_EM : 1000;
    hb_font_set_scale(hbFont, upem, upem);

    auto ref = std::make_shared<FaceRef>();
    ref->file = file;
    ref->index = index;
    if (const char* ps = FT_Get_Postscript_Name(ftFace))
        ref->postScriptName = ps;
    ref->syntheticBold = syntheticBold;
    ref->syntheticItalic = syntheticItalic;

    auto face = std::make_unique<FontFace>(std::move(ref), ftFace, hbFont);
    const FontFace& result = *face;
    faces_.emplace(key, std::move(face));
    return result;
}

const FontFace& FontLibrary::face(std::string_view family, bool bold, bool italic)
{
    constexpr std::size_t kRecentRequests = 8;
    for (const RecentRequest& r : recent_)
        if (r.bold == bold && r.italic == italic && r.family == family)
            return *r.face;
    const FontFace& found = lookUp(family, bold, italic);
    // The oldest of the eight entries goes first; families are compared as written, so "Arial" and
    // "arial " are separate entries here but share one byRequest_ key.
    if (recent_.size() == kRecentRequests)
        recent_.erase(recent_.begin());
    recent_.push_back({std::string(family), bold, italic, &found});
    return found;
}

const FontFace& FontLibrary::lookUp(std::string_view family, bool bold, bool italic)
{
    const std::string requestKey =
        toLowerAscii(trimView(family)) + '|' + (bold ? 'B' : '-') + (italic ? 'I' : '-');
    if (auto it = byRequest_.find(requestKey); it != byRequest_.end())
        return *it->second;

    // A heavy family ("Arial Black") is emboldened when only lighter faces stand in, and
    // a slanted one slanted when no italic face does.
    const FontRequest request = requestFor(family, bold, italic);
    const FontFile font = source_->match(request);
    // An empty file means the source matched nothing and had no first face either.
    if (font.file.empty())
        throw pt::Exception("No font is installed");

    // request.bold() holds from weight 600, so "Arial Black" (900) asks for bold even when bold is
    // false, and load makes it synthetic when the matched face is lighter.
    const FontFace& loaded = load(font.file, font.index, request.bold(), request.italic);
    byRequest_.emplace(requestKey, &loaded);
    return loaded;
}

const FontFace& FontLibrary::faceFor(const FontFace& primary, char32_t cp, bool bold, bool italic)
{
    if (primary.hasCodePoint(cp))
        return primary;
    // The text of a heavy family ("Arial Black") stays heavy in the faces that stand in
    // for its missing characters.
    bold = bold || primary.ref()->syntheticBold || faceStyleOf(primary.ftFace()).bold();

    const std::string styleKey = faceKey(primary.ref()->file, primary.ref()->index, bold, italic);
    const std::string requestKey = styleKey + '|' + std::to_string(static_cast<std::uint32_t>(cp));
    if (auto it = fallbackByRequest_.find(requestKey); it != fallbackByRequest_.end())
        return *it->second;
    // A face already used for neighbouring characters usually covers this one too.
    auto& used = fallbacksUsed_[styleKey];
    for (const FontFace* face : used)
        if (face->hasCodePoint(cp)) {
            fallbackByRequest_.emplace(requestKey, face);
            return *face;
        }

    const FontFace* chosen = &primary;
    // Ask for a face close to the primary one's family that covers the character.
    std::string family;
    if (primary.ftFace()->family_name)
        family = primary.ftFace()->family_name;
    // Only the first candidate that truly has the character is kept, and it is remembered under
    // styleKey for later characters.
    for (const FontFile& font : source_->candidatesFor(cp, family, bold, italic)) {
        const FontFace& candidate = load(font.file, font.index, bold, italic);
        if (candidate.hasCodePoint(cp)) {
            chosen = &candidate;
            used.push_back(chosen);
            break;
        }
    }
    // With no candidate, the primary face is returned and cached. takeUncovered never clears
    // uncoveredSeen_, so each character is reported at most once for the library's life.
    if (chosen == &primary && uncoveredSeen_.insert(cp).second)
        uncovered_.push_back(cp);
    fallbackByRequest_.emplace(requestKey, chosen);
    return *chosen;
}

std::vector<char32_t> FontLibrary::takeUncovered() { return std::exchange(uncovered_, {}); }

}  // namespace pt::engine
