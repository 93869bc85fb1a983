// The system font source on Linux: fontconfig, with its aliases and substitutions.
#include "engine/text/font_source.h"

#include <fontconfig/fontconfig.h>

#include <memory>

#include "base/errors.h"

namespace pt::engine {

namespace {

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
    FontconfigSource() : config_(FcInitLoadConfigAndFonts())
    {
        if (!config_)
            throw pt::Exception("Cannot load the font configuration");
    }
    ~FontconfigSource() override { FcConfigDestroy(config_); }
    FontconfigSource(const FontconfigSource&) = delete;
    FontconfigSource& operator=(const FontconfigSource&) = delete;

    FontFile match(std::string_view family, bool bold, bool italic) override
    {
        PatternPtr pattern = stylePattern(substituteFamily(family), bold, italic);
        FcConfigSubstitute(config_, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        PatternPtr found(FcFontMatch(config_, pattern.get(), &result));
        return found ? describeMatch(found.get()) : FontFile{};
    }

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
    FcConfig* config_;
};

}  // namespace

std::unique_ptr<FontSource> makeSystemFontSource() { return std::make_unique<FontconfigSource>(); }

}  // namespace pt::engine
