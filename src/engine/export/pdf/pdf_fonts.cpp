/*
 * Embeds fonts as Type 0 composite fonts with Identity-H encoding, so the glyph ids the content
 * streams show are the CIDs. FontSet hands out one EmbeddedFont per file and face index, with a
 * reserved object number and a resource name F1, F2 and so on. While pages are painted, use marks
 * glyphs and records the text each one stands for, and width and inkBox answer metrics from
 * HarfBuzz, cached per glyph. writeAll must follow the last page: each font then subsets its
 * program to the marked glyphs and writes the font file, descriptor, CID font, ToUnicode CMap and
 * the Type 0 dictionary at the reserved number.
 */
#include "engine/export/pdf/pdf_fonts.h"

#include "base/encoding.h"
#include "base/errors.h"
#include "base/strings.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace pt::engine::pdf {

// Destroyed in the reverse order of creation: font, then face, then blob.
struct EmbeddedFont::Handles {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    ~Handles()
    {
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
};

namespace {

// A big-endian signed 16-bit value, the form the head table stores its bounding box in.
int readInt16(const char* p)
{
    return static_cast<std::int16_t>((static_cast<unsigned char>(p[0]) << 8) |
                                     static_cast<unsigned char>(p[1]));
}

// Keeps only printable ASCII other than the PDF delimiters and '#', so the name needs no escaping
// in /BaseFont; "My Font(1)" becomes "MyFont1", and a name with nothing left becomes "Font".
std::string sanitizedPostScriptName(const std::string& raw)
{
    std::string out;
    for (char c : raw)
        if (c > 0x20 && c < 0x7F && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos)
            out += c;
    return out.empty() ? "Font" : out;
}

// The BMP private-use area and the private-use planes 15 and 16.
bool privateUse(char32_t cp)
{
    return (cp >= 0xE000 && cp <= 0xF8FF) || (cp >= 0xF0000 && cp <= 0xFFFFD) ||
           (cp >= 0x100000 && cp <= 0x10FFFD);
}

// A cmap table with a Windows symbol subtable (3,0) and no Unicode one.
bool onlySymbolCmap(hb_face_t* face)
{
    // Reads the cmap header (version, then the subtable count) and its 8-byte encoding records of
    // platform, encoding and offset; the length check stops at a truncated table. Platform 0, or
    // platform 3 with encoding 1 or 10, counts as Unicode.
    hb_blob_t* blob = hb_face_reference_table(face, HB_TAG('c', 'm', 'a', 'p'));
    unsigned length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(hb_blob_get_data(blob, &length));
    bool symbol = false, unicode = false;
    if (length >= 4) {
        unsigned tables = (data[2] << 8) | data[3];
        for (unsigned i = 0; i < tables && 4 + 8 * i + 4 <= length; ++i) {
            const unsigned char* record = data + 4 + 8 * i;
            unsigned platform = (record[0] << 8) | record[1], encoding = (record[2] << 8) | record[3];
            if (platform == 3 && encoding == 0)
                symbol = true;
            else if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
                unicode = true;
        }
    }
    hb_blob_destroy(blob);
    return symbol && !unicode;
}

// These code units may not stand in a ToUnicode value; toUnicodeCMap replaces them with U+FFFD.
bool forbiddenUnicode(char16_t u) { return u == 0 || u == 0xFEFF || u == 0xFFFE; }

}  // namespace

EmbeddedFont::EmbeddedFont(const FaceRef& ref, int objectNumber, std::string resourceName)
    : hb_(std::make_unique<Handles>()), objectNumber_(objectNumber), resourceName_(std::move(resourceName))
{
    // Either failure throws EFOpenError: an unreadable file, or a face index that yields no
    // glyphs.
    hb_->blob = hb_blob_create_from_file_or_fail(ref.file.c_str());
    if (!hb_->blob)
        throw EFOpenError(cannotOpenFileMessage(ref.file, "The font file cannot be read."));
    hb_->face = hb_face_create(hb_->blob, static_cast<unsigned>(ref.index));
    if (hb_face_get_glyph_count(hb_->face) == 0)
        throw EFOpenError(cannotOpenFileMessage(ref.file, "The file holds no usable font."));
    upem_ = hb_face_get_upem(hb_->face);
    const std::size_t glyphCount = hb_face_get_glyph_count(hb_->face);
    // The per-glyph tables are sized to the face here, and growTo extends them for any larger id;
    // a NaN width means not computed yet.
    used_.resize(glyphCount, false);
    widths_.resize(glyphCount, std::numeric_limits<double>::quiet_NaN());
    hb_->font = hb_font_create(hb_->face);
    // With the scale equal to units per em, advances and extents come back in font units.
    hb_font_set_scale(hb_->font, static_cast<int>(upem_), static_cast<int>(upem_));

    std::string ps = ref.postScriptName;
    // Without a given name, the face's name table supplies one; size goes in as the buffer's
    // capacity and comes back as the length written.
    if (ps.empty()) {
        char buf[128];
        unsigned size = sizeof buf;
        if (hb_ot_name_get_utf8(hb_->face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, buf))
            ps.assign(buf, size);
    }
    postScriptName_ = sanitizedPostScriptName(ps);
    symbolCmap_ = onlySymbolCmap(hb_->face);
    // The symbol encoding needs both a cmap with only a symbol subtable and a PostScript name
    // beginning with "Symbol", in any case.
    symbolEncoding_ = symbolCmap_ && startsWithIgnoreCase(postScriptName_, "Symbol");
}

// Built on the first call: a map from glyph to a code point that reaches it, skipping private-use
// points and glyph 0. Code points come in ascending order and emplace keeps the first, so each
// glyph gets its lowest one. A glyph that no code point reaches gives empty text.
std::string EmbeddedFont::unicodeMeaning(std::uint32_t gid)
{
    if (!meanings_) {
        meanings_.emplace();
        hb_set_t* unicodes = hb_set_create();
        hb_face_collect_unicodes(hb_->face, unicodes);
        hb_codepoint_t cp = HB_SET_VALUE_INVALID;
        while (hb_set_next(unicodes, &cp)) {
            hb_codepoint_t g = 0;
            if (!privateUse(cp) && hb_font_get_nominal_glyph(hb_->font, cp, &g) && g != 0)
                meanings_->emplace(g, static_cast<char32_t>(cp));
        }
        hb_set_destroy(unicodes);
    }
    auto it = meanings_->find(gid);
    if (it == meanings_->end())
        return {};
    std::string text;
    appendUtf8(text, it->second);
    return text;
}

EmbeddedFont::~EmbeddedFont() = default;

namespace {

// Grows a table indexed by glyph id to hold `gid`.
template <typename T>
void growTo(std::vector<T>& table, std::uint32_t gid, const T& fill)
{
    // The new entries take `fill`; for example, gid 5 on a table of 3 entries gives 6 entries.
    if (gid >= table.size())
        table.resize(std::size_t{gid} + 1, fill);
}

}  // namespace

double EmbeddedFont::width(std::uint32_t gid) const
{
    growTo(widths_, gid, std::numeric_limits<double>::quiet_NaN());
    double& w = widths_[gid];
    if (std::isnan(w)) {
        // Kept to the thousandth that /W states, so pen positions computed from it match a
        // reader's and the layout's advances need no TJ corrections.
        hb_position_t adv = hb_font_get_glyph_h_advance(hb_->font, gid);
        // For example, with 2048 units per em and an advance of 1229, 1229 × 1000 / 2048 =
        // 600.0976…, which is kept as 600.098.
        w = std::round(adv * 1000.0 * 1000.0 / upem_) / 1000.0;
    }
    return w;
}

bool EmbeddedFont::inkBox(std::uint32_t gid, InkBox& box) const
{
    // Each glyph is cached in one of three states, so HarfBuzz is asked once per glyph; no
    // extents, or a zero width or height, is cached as None. Min and max order the edges
    // (HarfBuzz's height is usually negative from the top y_bearing), and the values are scaled to
    // thousandths of an em.
    growTo(inkKnown_, gid, Ink::Unknown);
    if (inkKnown_[gid] == Ink::Unknown) {
        growTo(inkBoxes_, gid, InkBox{});
        hb_glyph_extents_t extents{};
        inkKnown_[gid] = Ink::None;
        if (hb_font_get_glyph_extents(hb_->font, gid, &extents) && extents.width != 0 &&
            extents.height != 0) {
            double scale = 1000.0 / upem_;
            inkBoxes_[gid] = InkBox{std::min(extents.x_bearing, extents.x_bearing + extents.width) * scale,
                                    std::max(extents.x_bearing, extents.x_bearing + extents.width) * scale,
                                    std::min(extents.y_bearing, extents.y_bearing + extents.height) * scale,
                                    std::max(extents.y_bearing, extents.y_bearing + extents.height) * scale};
            inkKnown_[gid] = Ink::Known;
        }
    }
    if (inkKnown_[gid] != Ink::Known)
        return false;
    box = inkBoxes_[gid];
    return true;
}

void EmbeddedFont::markUsed(std::uint32_t gid)
{
    growTo(used_, gid, false);
    used_[gid] = true;
}

std::vector<std::uint32_t> EmbeddedFont::usedGlyphs() const
{
    std::vector<std::uint32_t> glyphs;
    for (std::uint32_t gid = 0; gid < used_.size(); ++gid)
        if (used_[gid])
            glyphs.push_back(gid);
    return glyphs;
}

// The first non-empty text claims the glyph; a later use with different text answers false,
// because the ToUnicode map holds one value per glyph. An empty text leaves the glyph unclaimed,
// so later text can still claim it.
bool EmbeddedFont::use(std::uint32_t gid, const std::string& text)
{
    if (gid == 0)
        return true;  // never shown
    markUsed(gid);
    growTo(unicode_, gid, std::string());
    std::string& claimed = unicode_[gid];
    if (claimed.empty()) {
        claimed = text;
        return true;
    }
    return claimed == text;
}

void EmbeddedFont::use(std::uint32_t gid)
{
    if (gid == 0)
        return;
    markUsed(gid);
}

std::string EmbeddedFont::subsetTag() const
{
    // Six capitals derived from the face and the glyph set: stable for equal input.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (char c : postScriptName_)
        mix(static_cast<unsigned char>(c));
    for (auto g : usedGlyphs())
        mix(g);
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + h % 26);
        h /= 26;
    }
    return tag;
}

std::string EmbeddedFont::subsetProgram(bool& isCff) const
{
    // A CFF table means the program goes out as FontFile3 /OpenType; without one it is TrueType
    // and goes out as FontFile2.
    hb_blob_t* cff = hb_face_reference_table(hb_->face, HB_TAG('C', 'F', 'F', ' '));
    isCff = hb_blob_get_length(cff) > 0;
    hb_blob_destroy(cff);

    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        throw std::runtime_error("font subsetting is not available");
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    // Glyph 0 is kept in every subset, whether or not it was marked.
    hb_set_add(glyphs, 0);
    for (auto g : usedGlyphs())
        hb_set_add(glyphs, g);
    // Glyph ids stay as they are: they are the CIDs the content streams show.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    // Layout and kerning tables are left out of the subset: the PDF selects glyphs by id and takes
    // advances from /W.
    hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t t : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                       HB_TAG('k', 'e', 'r', 'n'), HB_TAG('m', 'o', 'r', 'x'), HB_TAG('B', 'A', 'S', 'E')})
        hb_set_add(dropped, t);
    hb_face_t* subset = hb_subset_or_fail(hb_->face, input);
    hb_subset_input_destroy(input);
    if (!subset)
        throw std::runtime_error("font subsetting failed for " + postScriptName_);
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    // The bytes are copied before the blob and the subset face that own them are destroyed.
    std::string bytes(data, length);
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    return bytes;
}

std::string EmbeddedFont::toUnicodeCMap()
{
    // Glyphs that only ever appeared inside a cluster still need a value: take the
    // character the font's cmap gives them, else the replacement character.
    std::map<std::uint32_t, std::u16string> values;
    std::map<std::uint32_t, char32_t> nominal;
    bool nominalBuilt = false;
    for (auto gid : usedGlyphs()) {
        std::u16string v;
        // Text claimed through use comes first; only a glyph without it falls back to the cmap
        // below.
        if (gid < unicode_.size())
            v = utf8ToUtf16(unicode_[gid]);
        if (v.empty()) {
            if (!nominalBuilt) {
                hb_set_t* unicodes = hb_set_create();
                hb_face_collect_unicodes(hb_->face, unicodes);
                hb_codepoint_t cp = HB_SET_VALUE_INVALID;
                while (hb_set_next(unicodes, &cp)) {
                    hb_codepoint_t g = 0;
                    // Unlike unicodeMeaning, private-use code points count here; emplace again
                    // keeps the lowest code point per glyph.
                    if (hb_font_get_nominal_glyph(hb_->font, cp, &g))
                        nominal.emplace(g, static_cast<char32_t>(cp));
                }
                hb_set_destroy(unicodes);
                nominalBuilt = true;
            }
            auto n = nominal.find(gid);
            char32_t cp = n != nominal.end() ? n->second : 0xFFFD;
            // Code points beyond the BMP become a surrogate pair: U+1F600 gives 0xD83D 0xDE00.
            if (cp >= 0x10000) {
                cp -= 0x10000;
                v += static_cast<char16_t>(0xD800 + (cp >> 10));
                v += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            } else {
                v += static_cast<char16_t>(cp);
            }
        }
        for (auto& u : v)
            if (forbiddenUnicode(u))
                u = 0xFFFD;
        values.emplace(gid, std::move(v));
    }

    std::string out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    auto it = values.begin();
    while (it != values.end()) {
        std::string block;
        int n = 0;
        // Each bfchar block holds at most 100 entries, so 250 glyphs give blocks of 100, 100 and
        // 50. Each source code is the glyph id as two big-endian bytes, inside the <0000>–<FFFF>
        // range.
        for (; it != values.end() && n < 100; ++it, ++n) {
            std::string code;
            code += static_cast<char>(it->first >> 8);
            code += static_cast<char>(it->first & 0xFF);
            block += hexString(code) + " " + hexString(utf16BeBytes(it->second)) + "\n";
        }
        out += std::to_string(n) + " beginbfchar\n" + block + "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// Groups consecutive used ids into runs of the form first [w1 w2 …]: used glyphs 3, 4, 5 and 9
// give "[3 [w3 w4 w5] 9 [w9]]", and no used glyph gives "[]".
std::string EmbeddedFont::widthArray() const
{
    std::string out = "[";
    const std::vector<std::uint32_t> used = usedGlyphs();
    auto it = used.begin();
    while (it != used.end()) {
        std::uint32_t first = *it;
        std::string ws;
        std::uint32_t expect = first;
        while (it != used.end() && *it == expect) {
            ws += num(width(*it)) + " ";
            ++it;
            ++expect;
        }
        ws.pop_back();
        out += std::to_string(first) + " [" + ws + "] ";
    }
    if (out.back() == ' ')
        out.pop_back();
    out += "]";
    return out;
}

void EmbeddedFont::write(ObjectTable& objects)
{
    bool isCff = false;
    std::string program = subsetProgram(isCff);
    std::string baseFont = name(subsetTag() + "+" + postScriptName_);

    double scale = 1000.0 / upem_;
    hb_blob_t* head = hb_face_reference_table(hb_->face, HB_TAG('h', 'e', 'a', 'd'));
    unsigned headLength = 0;
    const char* h = hb_blob_get_data(head, &headLength);
    // This fallback box is used when the head table is shorter than 44 bytes; otherwise xMin,
    // yMin, xMax and yMax are read from byte 36 and scaled to thousandths of an em.
    int bbox[4] = {0, -200, 1000, 900};
    if (headLength >= 44)
        for (int i = 0; i < 4; ++i)
            bbox[i] = static_cast<int>(std::lround(readInt16(h + 36 + 2 * i) * scale));
    hb_blob_destroy(head);

    hb_position_t ascender = 0, descender = 0, capHeight = 0;
    // Missing metrics fall back to the box's top and bottom, converted back to font units; the cap
    // height falls back to the ascender when it is absent or 0.
    if (!hb_ot_metrics_get_position(hb_->font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender))
        ascender = static_cast<hb_position_t>(bbox[3] / scale);
    if (!hb_ot_metrics_get_position(hb_->font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender))
        descender = static_cast<hb_position_t>(bbox[1] / scale);
    if (!hb_ot_metrics_get_position(hb_->font, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight) || capHeight == 0)
        capHeight = ascender;
    float italicAngle = hb_style_get_value(hb_->font, HB_STYLE_TAG_SLANT_ANGLE);
    // Flag 32 is Nonsymbolic and 64 is Italic; Italic is set for any non-zero slant angle.
    int flags = 32 | (italicAngle != 0 ? 64 : 0);

    int fileObj = objects.allocate();
    int descriptorObj = objects.allocate();
    int cidObj = objects.allocate();
    int toUnicodeObj = objects.allocate();

    // /Length1 gives the TrueType program's uncompressed length.
    if (isCff)
        objects.setCompressedStream(fileObj, "/Subtype /OpenType", program);
    else
        objects.setCompressedStream(fileObj, "/Length1 " + std::to_string(program.size()), program);

    objects.set(descriptorObj,
                "<< /Type /FontDescriptor /FontName " + baseFont + " /Flags " + std::to_string(flags) +
                    " /FontBBox [" + std::to_string(bbox[0]) + " " + std::to_string(bbox[1]) + " " +
                    std::to_string(bbox[2]) + " " + std::to_string(bbox[3]) + "] /ItalicAngle " +
                    num(italicAngle, 2) + " /Ascent " + num(ascender * scale, 0) + " /Descent " +
                    num(descender * scale, 0) + " /CapHeight " + num(capHeight * scale, 0) + " /StemV 80 " +
                    (isCff ? "/FontFile3 " : "/FontFile2 ") + ref(fileObj) + " >>");

    // /DW 0, with every used glyph listed in /W. TrueType CID fonts map CIDs to glyphs through
    // /CIDToGIDMap /Identity, which holds because the subset kept the glyph ids.
    objects.set(cidObj, std::string("<< /Type /Font /Subtype ") +
                            (isCff ? "/CIDFontType0" : "/CIDFontType2") + " /BaseFont " + baseFont +
                            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                            " /FontDescriptor " +
                            ref(descriptorObj) + " /DW 0 /W " + widthArray() +
                            (isCff ? "" : " /CIDToGIDMap /Identity") + " >>");

    objects.setCompressedStream(toUnicodeObj, "", toUnicodeCMap());

    // The Type 0 dictionary goes at the number reserved when FontSet created the font, which the
    // pages' resources already reference.
    objects.set(objectNumber_, "<< /Type /Font /Subtype /Type0 /BaseFont " + baseFont +
                                   " /Encoding /Identity-H /DescendantFonts [" + ref(cidObj) +
                                   "] /ToUnicode " + ref(toUnicodeObj) + " >>");
}

// The last key and font found make repeated lookups of the same face skip the search. Those
// pointers stay valid because inserting into the standard associative containers does not move
// existing elements. Resource names follow the count of fonts: F1 for the first face, F2 for the
// next.
EmbeddedFont& FontSet::get(const FaceRef& face, ObjectTable& objects)
{
    if (lastKey_ && lastKey_->second == face.index && lastKey_->first == face.file)
        return *lastFont_;
    auto key = std::make_pair(face.file, face.index);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        std::string resource = "F" + std::to_string(fonts_.size() + 1);
        // The font object is written at the end, once every page has marked its glyphs.
        auto font = std::make_unique<EmbeddedFont>(face, objects.allocateDeferred(), resource);
        it = fonts_.emplace(std::move(key), std::move(font)).first;
    }
    lastKey_ = &it->first;
    lastFont_ = it->second.get();
    return *lastFont_;
}

void FontSet::writeAll(ObjectTable& objects)
{
    // Each font subsets to the glyphs marked so far, so this call belongs after the last page.
    for (auto& [key, font] : fonts_)
        font->write(objects);
}

}  // namespace pt::engine::pdf
