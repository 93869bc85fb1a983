/*
 * Finds font files through fontconfig and shapes text with HarfBuzz to build text items for
 * hand-made test reports. findFace returns a FaceRef, a file and index, which the other functions
 * take. loaded keeps one HarfBuzz font per file and index for the whole process, and ascent and
 * shapeRun both reuse it. textItem splits text into lines, uses ascent for the first baseline, and
 * uses shapeRun for each line's glyphs, all in page px converted from points through kPxPerPt.
 */
#include "report_builder.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <map>
#include <memory>

namespace pt::engine::testing {

std::shared_ptr<const FaceRef> findFace(const std::string& family, bool bold, bool italic)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The config and default substitutions fill in unset properties so the match has a complete
    // pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;
    std::shared_ptr<FaceRef> face;
    FcChar8* file = nullptr;
    FcChar8* matchedFamily = nullptr;
    int index = 0;
    // fontconfig returns its nearest font even for an unknown family. A face is therefore made
    // only when the matched family equals the requested one exactly; otherwise the result stays
    // null.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
        family == reinterpret_cast<const char*>(matchedFamily)) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        face = std::make_shared<FaceRef>();
        // file points into match, so it is copied into the std::string before match is destroyed.
        face->file = reinterpret_cast<const char*>(file);
        face->index = index;
    }
    FcPatternDestroy(match);
    return face;
}

namespace {

// Owns one blob, face and font, released in reverse order of creation; copying is deleted so only
// one object frees them.
struct HbFont {
    hb_blob_t* blob;
    hb_face_t* face;
    hb_font_t* font;
    explicit HbFont(const FaceRef& ref)
    {
        blob = hb_blob_create_from_file(ref.file.c_str());
        face = hb_face_create(blob, static_cast<unsigned>(ref.index));
        font = hb_font_create(face);
    }
    ~HbFont()
    {
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    HbFont(const HbFont&) = delete;
    HbFont& operator=(const HbFont&) = delete;
};

// Shaping reopens no file: faces stay loaded for the life of the process.
const HbFont& loaded(const FaceRef& ref)
{
    // Keyed by file and index; entries are never removed, so each returned reference stays valid.
    static std::map<std::pair<std::string, int>, std::unique_ptr<HbFont>> cache;
    auto& slot = cache[{ref.file, ref.index}];
    if (!slot)
        slot = std::make_unique<HbFont>(ref);
    return *slot;
}

}  // namespace

double ascent(const FaceRef& face, double sizePt)
{
    const HbFont& f = loaded(face);
    unsigned upem = hb_face_get_upem(f.face);
    // Scaling to units per em makes HarfBuzz report positions in font units, which the caller
    // converts; both ascent and shapeRun set the same scale on the shared font.
    hb_font_set_scale(f.font, static_cast<int>(upem), static_cast<int>(upem));
    hb_position_t asc = 0;
    hb_ot_metrics_get_position(f.font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &asc);
    // For example, an ascender of 1000 units with 2000 units per em at 10 pt gives 5 pt, times
    // kPxPerPt.
    return asc * sizePt * kPxPerPt / upem;
}

GlyphRun shapeRun(const std::string& text, const std::shared_ptr<const FaceRef>& face, double sizePt,
                  double x, double baseline, Color color)
{
    const HbFont& f = loaded(*face);
    unsigned upem = hb_face_get_upem(f.face);
    hb_font_set_scale(f.font, static_cast<int>(upem), static_cast<int>(upem));
    double scale = sizePt * kPxPerPt / upem;

    hb_buffer_t* buffer = hb_buffer_create();
    // Because the input is UTF-8, each glyph's cluster value is a byte offset into text.
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(f.font, buffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);

    GlyphRun run;
    run.face = face;
    run.size = sizePt;
    run.color = color;
    // Underline and strikeout use fixed fractions of the size, not the font's own tables.
    run.underlinePosition = sizePt * kPxPerPt * 0.12;
    run.underlineThickness = sizePt * kPxPerPt * 0.06;
    run.strikeoutPosition = sizePt * kPxPerPt * 0.3;
    double pen = x;
    for (unsigned i = 0; i < count; ++i) {
        Glyph g;
        g.id = info[i].codepoint;
        g.x = pen + pos[i].x_offset * scale;
        // y is subtracted because page y grows downward while HarfBuzz offsets grow upward.
        g.y = baseline - pos[i].y_offset * scale;
        g.advance = pos[i].x_advance * scale;
        std::string cluster;
        // Only the first glyph of a cluster carries its text; later glyphs of the same cluster get
        // an empty string.
        if (i == 0 || info[i].cluster != info[i - 1].cluster) {
            std::size_t end = text.size();
            // A cluster ends at the smallest cluster start above its own, or at the end of text.
            // For "éa", the clusters are 0 and 2, so the first glyph gets bytes 0 to 2, "é".
            for (unsigned k = 0; k < count; ++k)
                if (info[k].cluster > info[i].cluster)
                    end = std::min<std::size_t>(end, info[k].cluster);
            cluster = text.substr(info[i].cluster, end - info[i].cluster);
        }
        pen += g.advance;
        run.add(g, cluster);
    }
    hb_buffer_destroy(buffer);
    return run;
}

PreparedItem textItem(const std::string& name, Rect box, const std::string& text,
                      const std::shared_ptr<const FaceRef>& face, double sizePt, Color color)
{
    PreparedItem item;
    item.name = name;
    item.box = box;
    TextContent content;
    content.text = text;
    content.font.size = sizePt;
    content.font.color = color;
    double lineHeight = sizePt * kPxPerPt * 1.15;
    // The first baseline is the top of the box plus the gap plus the ascender.
    double baseline = box.y + content.gapY + ascent(*face, sizePt);
    std::size_t start = 0;
    // With <=, empty text gives one empty line, and "a\n" gives the lines "a" and "".
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        TextLine line;
        line.text = text.substr(start, end - start);
        line.baseline = baseline;
        line.left = box.x + content.gapX;
        line.runs.push_back(shapeRun(line.text, face, sizePt, line.left, baseline, color));
        // The width runs from the line's left to the end of the last glyph's advance, or is 0 when
        // the line has no glyphs.
        line.width = line.runs.back().glyphs.empty() ? 0
                                                     : line.runs.back().glyphs.back().x +
                                                           line.runs.back().glyphs.back().advance - line.left;
        content.lines.push_back(std::move(line));
        baseline += lineHeight;
        start = end + 1;
    }
    item.content = std::move(content);
    return item;
}

}  // namespace pt::engine::testing
