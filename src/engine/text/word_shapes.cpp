/*
 * Builds the glyphs of printable ASCII text from cached per-word shapes when a face's shaping
 * cannot reach across a space, and supplies the whole-run HarfBuzz shaping those glyphs must
 * match. shape() rejects non-ASCII text, then takes or builds the Profile for the face and for
 * whether the text has letters. profile() inspects the face's GSUB and GPOS lookups once, deciding
 * whether words may be cut at spaces and which characters map straight to nominal glyphs. Text
 * made only of such characters is copied from the Profile's table. Other text is split into runs
 * of spaces and non-spaces, each served by appendWord from the two-generation word cache or shaped
 * in the one shared buffer.
 */
#include "engine/text/word_shapes.h"

#include <hb-aat.h>
#include <hb-ot.h>
#include <hb.h>

#include <array>
#include <functional>

namespace pt::engine {

namespace {

// The platform draws text without kerning or ligatures; advances match its own.
const hb_feature_t kPlatformFeatures[] = {
    {HB_TAG('k', 'e', 'r', 'n'), 0, 0, static_cast<unsigned>(-1)},
    {HB_TAG('l', 'i', 'g', 'a'), 0, 0, static_cast<unsigned>(-1)},
    {HB_TAG('c', 'l', 'i', 'g'), 0, 0, static_cast<unsigned>(-1)},
};
// Must equal the number of entries in kPlatformFeatures, since every shaping and shape-plan call
// passes it as the feature count.
constexpr unsigned kPlatformFeatureCount = 3;

constexpr unsigned kIgnoreBaseGlyphs = 0x0002;  // OpenType lookup flag

// Copies the glyphs of an already shaped buffer into out; each cluster is HarfBuzz's byte offset
// plus clusterBase.
void appendShaped(hb_buffer_t* buffer, std::size_t clusterBase, std::vector<GlyphUnits>& out)
{
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i)
        out.push_back({infos[i].codepoint, static_cast<std::uint32_t>(clusterBase + infos[i].cluster),
                       positions[i].x_advance, positions[i].x_offset, positions[i].y_offset});
}

// Every shaping path starts here, so word shapes and whole-run shapes use the same cluster level;
// with monotone characters the clusters rise with the text and a mark keeps its own cluster
// instead of merging into its base.
void prepareBuffer(hb_buffer_t* buffer)
{
    hb_buffer_clear_contents(buffer);
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Reads a big-endian 16-bit value, as OpenType tables store them; a read past the end gives 0, so
// a missing or truncated table yields flags 0.
std::uint16_t readU16(const char* data, unsigned length, unsigned at)
{
    if (at + 2 > length)
        return 0;
    return static_cast<std::uint16_t>((static_cast<unsigned char>(data[at]) << 8) |
                                      static_cast<unsigned char>(data[at + 1]));
}

// The flags of lookup `index` of a GSUB or GPOS table; 0 when the table cannot say.
unsigned lookupFlags(hb_blob_t* table, unsigned index)
{
    unsigned length = 0;
    const char* data = hb_blob_get_data(table, &length);
    // Byte 8 of a GSUB or GPOS header holds the offset of the lookup list; the list holds a count,
    // then one offset per lookup relative to the list, and each lookup holds its type, then its
    // flags.
    const unsigned list = readU16(data, length, 8);
    if (list == 0 || index >= readU16(data, length, list))
        return 0;
    const unsigned lookup = list + readU16(data, length, list + 2 + 2 * index);
    return readU16(data, length, lookup + 2);
}

struct SetDeleter {
    void operator()(hb_set_t* set) const { hb_set_destroy(set); }
};
using SetPtr = std::unique_ptr<hb_set_t, SetDeleter>;
SetPtr makeSet() { return SetPtr(hb_set_create()); }

// is_transparent together with std::equal_to<> lets the word maps be searched with a string_view,
// so a lookup builds no std::string; only inserting a word copies it.
struct StringViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

void WordShapes::BufferDeleter::operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }

void shapeBuffer(hb_buffer_t* buffer, const FontFace& face, std::vector<GlyphUnits>& out)
{
    // Guessing fills script, language and direction from the text; the direction is then forced to
    // left to right, so a right-to-left script is still laid out left to right.
    hb_buffer_guess_segment_properties(buffer);
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_shape(face.hbFont(), buffer, kPlatformFeatures, kPlatformFeatureCount);
    appendShaped(buffer, 0, out);
}

void shapeWholeRun(hb_buffer_t* buffer, const FontFace& face, std::string_view text, std::size_t begin,
                   std::size_t end, std::vector<GlyphUnits>& out)
{
    prepareBuffer(buffer);
    // The whole text goes in with only [begin, end) as the item, so HarfBuzz sees the rest as
    // context and clusters are byte offsets into text; for "ab cd" with begin 3 and end 5 the
    // glyphs carry clusters 3 and 4.
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(begin),
                       static_cast<int>(end - begin));
    shapeBuffer(buffer, face, out);
}

// What one face shaping one script allows, found once, and the words it shaped.
struct WordShapes::Profile {
    using Words = std::unordered_map<std::string, std::vector<GlyphUnits>, StringViewHash, std::equal_to<>>;

    const FontFace* face = nullptr;
    bool latin = false;  // Latin script, else no script (digits, punctuation, spaces)
    // Fixed direction, script and language, used both for the plan whose lookups profile() checks
    // and for shaping every word, so the check covers what word shaping applies.
    hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
    // A word's shape does not depend on what is across a space.
    bool cutsAtSpaces = false;
    // Printable ASCII characters whose glyph no lookup touches: nominal glyph and advance.
    std::array<bool, 128> plain{};
    std::array<GlyphUnits, 128> plainGlyph{};
    Words recent, older;  // the older half is dropped when the recent one is full
};

// A limit of zero becomes one, so recent always holds at least the word just added.
WordShapes::WordShapes(std::size_t wordsKept)
    : wordsKept_(wordsKept == 0 ? 1 : wordsKept), buffer_(hb_buffer_create())
{
}

WordShapes::~WordShapes() = default;

hb_buffer_t* WordShapes::buffer() const { return buffer_.get(); }

bool WordShapes::shapesWordsApart(const FontFace& face, bool latin)
{
    return profile(face, latin).cutsAtSpaces;
}

WordShapes::Profile& WordShapes::profile(const FontFace& face, bool latin)
{
    // Found by linear search on face address and script; each Profile sits behind a unique_ptr, so
    // a returned reference stays valid while profiles_ grows.
    for (auto& p : profiles_)
        if (p->face == &face && p->latin == latin)
            return *p;
    auto made = std::make_unique<Profile>();
    Profile& p = *made;
    profiles_.push_back(std::move(made));
    p.face = &face;
    p.latin = latin;
    p.props.direction = HB_DIRECTION_LTR;
    p.props.script = latin ? HB_SCRIPT_LATIN : HB_SCRIPT_INVALID;
    p.props.language = hb_language_get_default();

    hb_font_t* font = face.hbFont();
    hb_face_t* hbFace = hb_font_get_face(font);
    // Apple's layout tables shape by their own state machines: never taken apart.
    if (hb_aat_layout_has_substitution(hbFace) || hb_aat_layout_has_positioning(hbFace) ||
        hb_aat_layout_has_tracking(hbFace))
        return p;

    // An AAT face has already returned with cutsAtSpaces false and no plain characters, so shape()
    // declines all its non-empty texts. The plan uses the features and properties of word shaping,
    // so its lookups are the ones a word can meet.
    hb_shape_plan_t* plan =
        hb_shape_plan_create_cached(hbFace, &p.props, kPlatformFeatures, kPlatformFeatureCount, nullptr);
    // Glyph 0 is the missing glyph, so a font that maps space to it counts as having no space and
    // is never cut at spaces.
    hb_codepoint_t space = 0;
    const bool hasSpace = hb_font_get_nominal_glyph(font, ' ', &space) && space != 0;
    // Gathers every glyph that any planned lookup reads as backtrack, input or lookahead, or
    // writes; a character whose glyph lands here loses the nominal fast path.
    const SetPtr touched = makeSet();
    bool spaceTouched = false, skipsBases = false, random = false;
    for (const hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
        const SetPtr lookups = makeSet();
        hb_ot_shape_plan_collect_lookups(plan, table, lookups.get());
        // Random alternates depend on how many glyphs came before in the buffer.
        const SetPtr randomLookups = makeSet();
        const hb_tag_t randomFeature[] = {HB_TAG('r', 'a', 'n', 'd'), HB_TAG_NONE};
        hb_ot_layout_collect_lookups(hbFace, table, nullptr, nullptr, randomFeature, randomLookups.get());
        // A face without the table gives an empty blob, whose lookups then read as flags 0.
        hb_blob_t* blob = hb_face_reference_table(hbFace, table);
        for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(lookups.get(), &lookup);) {
            const SetPtr before = makeSet(), input = makeSet(), after = makeSet(), output = makeSet();
            hb_ot_layout_lookup_collect_glyphs(hbFace, table, lookup, before.get(), input.get(), after.get(),
                                               output.get());
            for (hb_set_t* set : {before.get(), input.get(), after.get(), output.get()}) {
                spaceTouched = spaceTouched || (hasSpace && hb_set_has(set, space));
                hb_set_union(touched.get(), set);
            }
            // A lookup that skips base glyphs could match across a space.
            skipsBases = skipsBases || (lookupFlags(blob, lookup) & kIgnoreBaseGlyphs) != 0;
            random = random || hb_set_has(randomLookups.get(), lookup);
        }
        hb_blob_destroy(blob);
    }
    hb_shape_plan_destroy(plan);

    // Without a space glyph the class falls back to mark, which is not a base; a font without
    // class data reports unclassified, which is taken as a base.
    const auto spaceClass =
        hasSpace ? hb_ot_layout_get_glyph_class(hbFace, space) : HB_OT_LAYOUT_GLYPH_CLASS_MARK;
    const bool spaceIsBase = spaceClass == HB_OT_LAYOUT_GLYPH_CLASS_UNCLASSIFIED ||
                             spaceClass == HB_OT_LAYOUT_GLYPH_CLASS_BASE_GLYPH;
    // All five conditions must hold; a single 'rand' lookup anywhere in the plan keeps every
    // non-plain text of this profile on whole-run shaping.
    p.cutsAtSpaces = hasSpace && spaceIsBase && !spaceTouched && !skipsBases && !random;
    // Covers the same printable range shape() accepts; a character unmapped, mapped to glyph 0, or
    // whose glyph a lookup touches stays not plain.
    for (char32_t c = 0x20; c < 0x7F; ++c) {
        hb_codepoint_t glyph = 0;
        if (!hb_font_get_nominal_glyph(font, c, &glyph) || glyph == 0 || hb_set_has(touched.get(), glyph))
            continue;
        p.plain[c] = true;
        // The cluster stays 0 here and is set to the character's offset when the glyph is
        // appended.
        p.plainGlyph[c] = {glyph, 0, hb_font_get_glyph_h_advance(font, glyph), 0, 0};
    }
    return p;
}

bool WordShapes::shape(const FontFace& face, std::string_view text, std::size_t begin, std::size_t end,
                       std::vector<GlyphUnits>& out)
{
    bool latin = false;
    // Any byte outside printable ASCII, including each byte of a multi-byte UTF-8 character,
    // leaves out untouched; one letter makes the whole text use the Latin profile, so "12.50" uses
    // the no-script profile and "12 kg" the Latin one.
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < 0x20 || c > 0x7E)
            return false;
        latin = latin || isAsciiLetter(c);
    }
    Profile& p = profile(face, latin);
    // An empty range stays all plain and returns true with nothing appended.
    bool allPlain = true;
    for (std::size_t i = begin; i < end && allPlain; ++i)
        allPlain = p.plain[static_cast<unsigned char>(text[i])];
    if (allPlain) {
        for (std::size_t i = begin; i < end; ++i) {
            GlyphUnits g = p.plainGlyph[static_cast<unsigned char>(text[i])];
            g.cluster = static_cast<std::uint32_t>(i);
            out.push_back(g);
        }
        return true;
    }
    if (!p.cutsAtSpaces)
        return false;
    // Splits into alternating runs of spaces and non-spaces, and space runs are cached as words
    // too: "ab  cd" from 0 gives "ab" at 0, "  " at 2 and "cd" at 4.
    for (std::size_t i = begin; i < end;) {
        const bool spaces = text[i] == ' ';
        std::size_t j = i + 1;
        while (j < end && (text[j] == ' ') == spaces)
            ++j;
        appendWord(p, text.substr(i, j - i), i, out);
        i = j;
    }
    return true;
}

void WordShapes::appendWord(Profile& p, std::string_view word, std::size_t offset,
                            std::vector<GlyphUnits>& out)
{
    // Cached glyphs carry clusters relative to the word; adding offset makes them offsets into the
    // caller's text, as shapeWholeRun gives.
    const auto appendFrom = [&](const std::vector<GlyphUnits>& glyphs) {
        for (GlyphUnits g : glyphs) {
            g.cluster += static_cast<std::uint32_t>(offset);
            out.push_back(g);
        }
    };
    bool plain = true;
    for (const char c : word)
        plain = plain && p.plain[static_cast<unsigned char>(c)];
    // A word of plain characters is built from the table and never enters the cache, so it counts
    // as neither found nor shaped.
    if (plain) {
        for (std::size_t i = 0; i < word.size(); ++i) {
            GlyphUnits g = p.plainGlyph[static_cast<unsigned char>(word[i])];
            g.cluster = static_cast<std::uint32_t>(offset + i);
            out.push_back(g);
        }
        return;
    }
    if (const auto it = p.recent.find(word); it != p.recent.end()) {
        ++found_;
        appendFrom(it->second);
        return;
    }
    std::vector<GlyphUnits> glyphs;
    // A hit in older is moved out and re-added to recent below, so words still in use survive the
    // next rotation.
    if (const auto it = p.older.find(word); it != p.older.end()) {
        ++found_;
        glyphs = std::move(it->second);
        p.older.erase(it);
    } else {
        ++shaped_;
        hb_buffer_t* buffer = buffer_.get();
        prepareBuffer(buffer);
        // Shaped from offset 0 with the profile's fixed properties rather than guessed ones, so
        // stored clusters start at 0 and match what the face analysis assumed.
        hb_buffer_add_utf8(buffer, word.data(), static_cast<int>(word.size()), 0,
                           static_cast<int>(word.size()));
        hb_buffer_set_segment_properties(buffer, &p.props);
        hb_shape(p.face->hbFont(), buffer, kPlatformFeatures, kPlatformFeatureCount);
        appendShaped(buffer, 0, glyphs);
    }
    // Appended before the glyphs are moved into the cache.
    appendFrom(glyphs);
    // A full recent becomes older and the previous older is dropped, so a profile keeps at most
    // twice wordsKept_ words; with 4096, the next word after 4096 moves them all to older and
    // starts recent with itself.
    if (p.recent.size() >= wordsKept_) {
        p.older = std::move(p.recent);
        // A moved-from map is valid but unspecified, so it is cleared before reuse.
        p.recent.clear();
    }
    p.recent.emplace(std::string(word), std::move(glyphs));
}

}  // namespace pt::engine
