// The system font source on Linux: fontconfig lists the installed fonts and finds the
// ones that cover a character; the faces are described from their files like any
// other source's, so the shared stand-in table decides, not fontconfig's aliases.
#include "engine/text/font_source.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "base/errors.h"

namespace pt::engine {

namespace {

// Each deleter pairs a fontconfig object with its destroy call, so the patterns, sets and charsets
// made below are released on every return path, including the early ones.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

struct CharSetDeleter {
    void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};
using CharSetPtr = std::unique_ptr<FcCharSet, CharSetDeleter>;

struct ObjectSetDeleter {
    void operator()(FcObjectSet* o) const { FcObjectSetDestroy(o); }
};
using ObjectSetPtr = std::unique_ptr<FcObjectSet, ObjectSetDeleter>;

// FT_Library is a pointer to FT_LibraryRec_, so the unique_ptr is declared over the record type
// and closes the library with FT_Done_FreeType.
struct LibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using LibraryPtr = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;

// An empty family adds no FC_FAMILY, leaving the choice of family to fontconfig's substitution;
// weight is only bold or regular, slant only italic or roman, and only scalable fonts are asked
// for.
PatternPtr stylePattern(const std::string& family, bool bold, bool italic)
{
    PatternPtr pattern(FcPatternCreate());
    if (!family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    return pattern;
}

// Returns a FontFile with an empty file when the match carries no FC_FILE, and callers drop those;
// the FC_INDEX result is not checked, so a missing index leaves font.index as it was.
FontFile describeMatch(FcPattern* match)
{
    FontFile font;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file)
        return font;
    font.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &font.index);
    return font;
}

class FontconfigSource : public FontSource {
public:
    // Loads the configuration and its font list before anything else, and throws pt::Exception
    // when either fontconfig or FreeType cannot start.
    FontconfigSource() : config_(FcInitLoadConfigAndFonts())
    {
        if (!config_)
            throw pt::Exception("Cannot load the font configuration");
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            throw pt::Exception("Cannot initialise the font renderer");
        library_.reset(library);
    }
    // config_ is owned by this source and destroyed here; copying is deleted because two copies
    // would destroy the same configuration.
    ~FontconfigSource() override { FcConfigDestroy(config_); }
    FontconfigSource(const FontconfigSource&) = delete;
    FontconfigSource& operator=(const FontconfigSource&) = delete;

    // try_emplace puts an empty list in families_ on the first call, so a family is queried once
    // and a family with no faces stays cached as empty; faces readInstalledFace rejects are left
    // out, and the list is returned by value.
    std::vector<InstalledFace> facesOfFamily(const std::string& family) override
    {
        auto [at, added] = families_.try_emplace(family);
        if (!added)
            return at->second;
        PatternPtr pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        for (const FontFile& font : listFiles(pattern.get())) {
            InstalledFace face;
            if (readInstalledFace(library_.get(), font, face))
                at->second.push_back(std::move(face));
        }
        return at->second;
    }

    // An empty pattern lists every scalable font; since listFiles sorts by file and index, the
    // face returned is the one with the lowest path, not whichever fontconfig's cache lists first.
    std::optional<FontFile> firstFace() override
    {
        PatternPtr pattern(FcPatternCreate());
        std::vector<FontFile> files = listFiles(pattern.get());
        if (files.empty())
            return std::nullopt;
        return files.front();
    }

    // The charset asks fontconfig to prefer fonts covering `cp`, and both substitution steps run
    // first because FcFontSort expects a substituted pattern.
    std::vector<FontFile> candidatesFor(char32_t cp, std::string_view family, bool bold, bool italic) override
    {
        std::vector<FontFile> candidates;
        CharSetPtr charset(FcCharSetCreate());
        FcCharSetAddChar(charset.get(), cp);
        PatternPtr pattern = stylePattern(std::string(family), bold, italic);
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, charset.get());
        FcConfigSubstitute(config_, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        // With trimming off FcFontSort ranks all fonts, including ones lacking `cp`, so the loop
        // below keeps only those whose charset really has it; a null set gives no candidates.
        FontSetPtr sorted(FcFontSort(config_, pattern.get(), FcFalse, nullptr, &result));
        if (!sorted)
            return candidates;
        for (int i = 0; i < sorted->nfont; ++i) {
            FcCharSet* fontChars = nullptr;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &fontChars) != FcResultMatch ||
                !FcCharSetHasChar(fontChars, cp))
                continue;
            FontFile font = describeMatch(sorted->fonts[i]);
            if (!font.file.empty())
                candidates.push_back(std::move(font));
        }
        return candidates;
    }

private:
    // The scalable fonts that fit `pattern`, by file and index: fontconfig lists them in
    // the order of its cache.
    std::vector<FontFile> listFiles(FcPattern* pattern)
    {
        // Adds the scalable requirement to the caller's pattern itself, so the pattern passed in
        // is changed.
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        const ObjectSetPtr objects(FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr));
        const FontSetPtr listed(FcFontList(config_, pattern, objects.get()));
        std::vector<FontFile> files;
        for (int i = 0; listed && i < listed->nfont; ++i)
            if (FontFile font = describeMatch(listed->fonts[i]); !font.file.empty())
                files.push_back(std::move(font));
        // Sorting by file then index makes the order independent of fontconfig's cache order.
        std::sort(files.begin(), files.end(), [](const FontFile& a, const FontFile& b) {
            return std::tie(a.file, a.index) < std::tie(b.file, b.index);
        });
        return files;
    }

    FcConfig* config_;
    LibraryPtr library_;
    // Faces per family name, filled by facesOfFamily and never evicted.
    std::map<std::string, std::vector<InstalledFace>> families_;
};

}  // namespace

std::unique_ptr<FontSource> makeSystemFontSource() { return std::make_unique<FontconfigSource>(); }

}  // namespace pt::engine
