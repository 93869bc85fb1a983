/*
 * Draws one prepared page into a cairo RGB24 image whose pixel size comes from the paper
 * millimetres and the dpi, with the page colour under the items. PagePainter::paint sets up the
 * context: user units at 96 per inch scaled to the dpi, and unhinted grey-antialiased text. An
 * ItemPainter then draws each item in page order as background, content, frame. std::visit sends
 * each content kind to its own draw overload. Fills and strokes share the free paint functions,
 * which lay straight strokes on the pixel grid. Font faces come from a cache kept across pages,
 * and picture surfaces move from the current map to the previous one each page, so a picture on
 * consecutive pages is decoded once.
 */
#include "engine/export/jpeg/page_painter.h"

#include "base/errors.h"
#include "engine/export/jpeg/font_face_cache.h"
#include "engine/prepared/item_geometry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace pt::engine::raster {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Only r, g and b are used, each scaled from 0–255 to cairo's 0–1, so the source is always opaque.
void setColor(cairo_t* cr, Color c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

void applyPen(cairo_t* cr, const Pen& pen)
{
    setColor(cr, pen.color);
    // A pen thinner than 0.1 units is drawn at 0.1 so that it still leaves a mark.
    cairo_set_line_width(cr, std::max(pen.width, 0.1));
    // The dash lengths are passed as they are, with offset 0; an empty vector turns dashing off.
    cairo_set_dash(cr, pen.dashes.data(), int(pen.dashes.size()), 0);
    // Any cap other than Butt or Round becomes square, and below, any join other than Miter
    // becomes round.
    cairo_set_line_cap(cr, pen.cap == LineCap::Butt    ? CAIRO_LINE_CAP_BUTT
                           : pen.cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND
                                                       : CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, pen.join == LineJoin::Miter ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
}

// A horizontal or vertical line of a whole number of device pixels is moved onto the
// pixel grid, so that a one-pixel frame is one sharp pixel rather than two grey ones.
void snapToPixels(cairo_t* cr, Point& a, Point& b, double width)
{
    // Only exactly vertical or exactly horizontal lines are snapped; a line with both ends equal
    // counts as both and is snapped on both axes.
    bool vertical = a.x == b.x, horizontal = a.y == b.y;
    if (!vertical && !horizontal)
        return;
    double dx = width, dy = width;
    // The pen width in device pixels is read from the x component; the page scale is the same on
    // both axes.
    cairo_user_to_device_distance(cr, &dx, &dy);
    long pixels = std::lround(std::abs(dx));
    // Widths that are not within 0.01 of a whole pixel count, for example 1 unit at 144 dpi (1.5
    // pixels), are left where they are.
    if (pixels < 1 || std::abs(std::abs(dx) - double(pixels)) > 0.01)
        return;
    // An odd width is centred on a pixel middle and an even one on a pixel edge. For width 1 at 96
    // dpi, a vertical line at x 10.3 moves to 10.5 and covers pixel column 10 exactly. For width
    // 2, it moves to 10 and covers columns 9 and 10.
    double offset = pixels % 2 ? 0.5 : 0.0;
    auto snap = [&](Point& p) {
        double x = p.x, y = p.y;
        cairo_user_to_device(cr, &x, &y);
        if (vertical)
            x = std::floor(x) + offset;
        if (horizontal)
            y = std::floor(y) + offset;
        cairo_device_to_user(cr, &x, &y);
        p = {x, y};
    };
    snap(a);
    snap(b);
}

// Replays the path's segments onto cairo's current path, one cairo call per segment.
void addPath(cairo_t* cr, const Path& path)
{
    for (const PathSegment& s : path.segments()) {
        switch (s.kind) {
        case PathSegment::Kind::Move: cairo_move_to(cr, s.to.x, s.to.y); break;
        case PathSegment::Kind::Line: cairo_line_to(cr, s.to.x, s.to.y); break;
        case PathSegment::Kind::Curve:
            cairo_curve_to(cr, s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.to.x, s.to.y);
            break;
        case PathSegment::Kind::Close: cairo_close_path(cr); break;
        }
    }
}

// Fills, then strokes the path; straight strokes are laid on the pixel grid first.
void paint(cairo_t* cr, const PathPaint& p)
{
    // Nothing is drawn for an empty path, or when there is neither a fill colour nor a visible pen
    // of positive width.
    const bool fills = !p.fill.isNone();
    const bool strokes = p.pen && !p.pen->color.isNone() && p.pen->width > 0;
    if (p.path.empty() || (!fills && !strokes))
        return;
    if (fills) {
        setColor(cr, p.fill);
        addPath(cr, p.path);
        // cairo_fill consumes the current path, so the stroke below builds it again.
        cairo_fill(cr);
    }
    if (!strokes)
        return;
    applyPen(cr, *p.pen);
    // When the path yields straight lines, these are stroked one by one, each snapped first.
    // Otherwise the path itself is stroked unchanged.
    if (auto lines = p.path.straightLines(); !lines.empty()) {
        for (auto& [a, b] : lines) {
            snapToPixels(cr, a, b, p.pen->width);
            cairo_move_to(cr, a.x, a.y);
            cairo_line_to(cr, b.x, b.y);
        }
    } else {
        addPath(cr, p.path);
    }
    cairo_stroke(cr);
}

void paint(cairo_t* cr, const std::vector<PathPaint>& paints)
{
    for (const PathPaint& p : paints)
        paint(cr, p);
}

// Turns the drawing about the box centre; positive degrees turn counter-clockwise.
void rotateAbout(cairo_t* cr, const Rect& box, double degrees)
{
    // cairo's y axis points down, so the angle is negated: 90 degrees becomes cairo_rotate(-π/2),
    // a counter-clockwise turn on the page. The translations keep the box centre fixed.
    if (degrees == 0)
        return;
    double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -degrees * kPi / 180);
    cairo_translate(cr, -cx, -cy);
}

// Draws the items of one page onto one context. It borrows the page painter's font cache and
// picture maps, so it must not outlive that paint call.
class ItemPainter {
public:
    ItemPainter(cairo_t* cr, FontFaceCache& fonts, PictureSurfaces& pictures)
        : cr_(cr), fonts_(fonts), pictures_(pictures)
    {
    }

    void paint(const PreparedItem& item)
    {
        // The background goes first and the frame last, so the frame lies on top of the content.
        engine::raster::paint(cr_, backgroundGeometry(item));
        std::visit([&](const auto& content) { draw(item, content); }, item.content);
        engine::raster::paint(cr_, frameGeometry(item));
    }

    void drawLines(const std::vector<TextLine>& lines)
    {
        for (const auto& line : lines)
            for (const auto& run : line.runs)
                drawRun(run);
    }

private:
    void draw(const PreparedItem& item, const TextContent& text)
    {
        // Every draw that changes clip or transform brackets it in save and restore, so later
        // items start from the page's plain state.
        cairo_save(cr_);
        // The clip is the box on the page; the text turns inside it.
        if (text.clip) {
            cairo_rectangle(cr_, item.box.x, item.box.y, item.box.w, item.box.h);
            cairo_clip(cr_);
        }
        rotateAbout(cr_, item.box, text.rotation);
        drawLines(text.lines);
        cairo_restore(cr_);
    }

    void drawRun(const GlyphRun& run)
    {
        // Runs without glyphs or without a face are skipped, and so are runs whose font file
        // cannot be loaded.
        if (run.glyphs.empty() || !run.face)
            return;
        cairo_font_face_t* face = fonts_.face(*run.face);
        if (!face)
            return;
        cairo_set_font_face(cr_, face);
        // The run size is in points; kPxPerPt turns it into the 96-per-inch user units of the
        // context.
        cairo_set_font_size(cr_, run.size * kPxPerPt);
        setColor(cr_, run.color);
        std::vector<cairo_glyph_t> glyphs;
        glyphs.reserve(run.glyphs.size());
        for (const auto& g : run.glyphs)
            glyphs.push_back({g.id, g.x, g.y});
        cairo_show_glyphs(cr_, glyphs.data(), int(glyphs.size()));

        const Glyph& first = run.glyphs.front();
        const Glyph& last = run.glyphs.back();
        // Lines span from the first glyph's origin to the end of the last glyph's advance: first x
        // 10, last x 50 with advance 6 gives 10 to 56.
        double x0 = first.x, x1 = last.x + last.advance;
        double thickness = std::max(run.underlineThickness, 0.5);
        cairo_set_line_width(cr_, thickness);
        // The dash and cap of an earlier pen may still be set on the context, so both are reset
        // here.
        cairo_set_dash(cr_, nullptr, 0, 0);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        if (run.underline) {
            // y grows downward, so the underline sits underlinePosition below the baseline and the
            // strikeout strikeoutPosition above it, both on the first glyph's baseline.
            cairo_move_to(cr_, x0, first.y + run.underlinePosition);
            cairo_line_to(cr_, x1, first.y + run.underlinePosition);
            cairo_stroke(cr_);
        }
        if (run.strikeout) {
            cairo_move_to(cr_, x0, first.y - run.strikeoutPosition);
            cairo_line_to(cr_, x1, first.y - run.strikeoutPosition);
            cairo_stroke(cr_);
        }
    }

    void draw(const PreparedItem&, const LineContent& line)
    {
        engine::raster::paint(cr_, lineGeometry(line));
    }

    void draw(const PreparedItem& item, const ShapeContent& shape)
    {
        if (const auto p = shapeGeometry(item.box, shape))
            engine::raster::paint(cr_, *p);
    }

    void draw(const PreparedItem&, const PictureContent& picture)
    {
        const Rect& place = picture.placement;
        // A picture with no source or with an empty or negative placement is not drawn.
        if (!picture.picture || place.w <= 0 || place.h <= 0)
            return;
        cairo_surface_t* surface = pictureSurface(picture.picture);
        if (!surface)
            return;
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        cairo_save(cr_);
        cairo_rectangle(cr_, place.x, place.y, place.w, place.h);
        cairo_clip(cr_);
        cairo_translate(cr_, place.x, place.y);
        // Surface pixels are mapped onto the placement box: a 200 x 100 image in a 50 x 25 box is
        // scaled by 0.25 on each axis.
        cairo_scale(cr_, place.w / width, place.h / height);
        cairo_set_source_surface(cr_, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }

    void draw(const PreparedItem& item, const BarcodeContent& code)
    {
        // The bars and the human-readable text turn together about the item box centre.
        cairo_save(cr_);
        rotateAbout(cr_, item.box, code.rotation);
        engine::raster::paint(cr_, barcodeGeometry(code));
        drawLines(code.textLines);
        cairo_restore(cr_);
    }

    void draw(const PreparedItem& item, const CheckBoxContent& box)
    {
        if (const auto mark = checkMarkGeometry(item.box, box))
            engine::raster::paint(cr_, *mark);
    }

    // The picture's surface: kept from the previous page (a logo on every page is
    // decoded once), else decoded now; null when there is nothing to draw.
    cairo_surface_t* pictureSurface(const std::shared_ptr<const PictureSource>& picture)
    {
        // Pictures are keyed by address. The entry's shared_ptr keeps the source alive, so a key
        // cannot be reused by another picture.
        const PictureSource* key = picture.get();
        if (const auto it = pictures_.current.find(key); it != pictures_.current.end())
            return it->second.surface.get();
        // An entry from the previous page is moved over, not copied. A new entry charges width x
        // height x 4 bytes to the memory budget. A null surface from makeSurface is kept as well,
        // so a failed decode is not retried on this page or the next.
        PictureSurfaces::Entry entry;
        if (auto kept = pictures_.previous.extract(key))
            entry = std::move(kept.mapped());
        else {
            entry.picture = picture;
            entry.charge =
                picture->chargeCopy(std::size_t(picture->width()) * std::size_t(picture->height()) * 4);
            entry.surface = makeSurface(*picture);
        }
        return pictures_.current.emplace(key, std::move(entry)).first->second.surface.get();
    }

    static Surface makeSurface(const PictureSource& picture)
    {
        // A missing raster, zero size or an rgba buffer shorter than width x height x 4 gives a
        // null surface: nothing is drawn.
        const std::shared_ptr<const Raster> pixels = picture.pixels();
        if (!pixels || pixels->width <= 0 || pixels->height <= 0 ||
            pixels->rgba.size() < std::size_t(pixels->width) * pixels->height * 4)
            return nullptr;
        const Raster& img = *pixels;
        // An allocation failure gives an error surface, not null, so the status is checked and
        // turned into an exception.
        Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height));
        if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
            throw Exception("Cannot create a picture image of " + std::to_string(img.width) + " x " +
                            std::to_string(img.height) + " pixels: " + cairo_status_to_string(status));
        // Flushing before writing the pixels directly, and mark_dirty after, keep cairo's view of
        // the data in step with these writes.
        cairo_surface_flush(surface.get());
        unsigned char* data = cairo_image_surface_get_data(surface.get());
        int stride = cairo_image_surface_get_stride(surface.get());
        for (int y = 0; y < img.height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
            for (int x = 0; x < img.width; ++x) {
                const std::uint8_t* p = &img.rgba[(std::size_t(y) * img.width + x) * 4];
                std::uint32_t a = p[3];
                // ARGB32 wants premultiplied colour, rounded to nearest: c 200 with alpha 128
                // gives (25600 + 127) / 255 = 100.
                auto pre = [a](std::uint8_t c) { return (std::uint32_t(c) * a + 127) / 255; };
                // One native-endian word per pixel, with alpha, red, green and blue from the high
                // byte down.
                row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
            }
        }
        cairo_surface_mark_dirty(surface.get());
        return surface;
    }

    cairo_t* cr_;
    FontFaceCache& fonts_;
    PictureSurfaces& pictures_;
};

}  // namespace

PagePainter::PagePainter() : fonts_(std::make_unique<FontFaceCache>()) {}
PagePainter::~PagePainter() = default;

// Millimetres to pixels, rounded, at least 1: 210 mm at 96 dpi is 793.7, so 794.
int PagePainter::pixels(double mm, double dpi) { return std::max(1, int(std::lround(mm / 25.4 * dpi))); }

Surface PagePainter::paint(const PreparedPage& page, double dpi)
{
    const int width = pixels(page.paperWidth, dpi), height = pixels(page.paperHeight, dpi);
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    // A page too large for memory or for cairo gives an error surface, not a null one.
    if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
        throw Exception("Cannot create a page image of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels: " + cairo_status_to_string(status));
    const std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    // A page with no background colour is painted white, before any scaling, so the whole image is
    // covered.
    Color background = page.background.isNone() ? Color::rgb(255, 255, 255) : page.background;
    setColor(cr, background);
    cairo_paint(cr);
    // Layout units are 96 per inch; this scale maps them to the requested dpi for all later
    // drawing.
    cairo_scale(cr, dpi / 96.0, dpi / 96.0);
    // Glyph positions come from the layout; hinting would move outlines off them.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    // Pictures of the page before that this page does not show are let go.
    pictures_.previous = std::move(pictures_.current);
    pictures_.current.clear();
    ItemPainter painter(cr, *fonts_, pictures_);
    for (const auto& item : page.items)
        painter.paint(item);
    // Whatever is left in previous was not shown on this page and is released here, surfaces and
    // memory charges together.
    pictures_.previous.clear();
    // Flushing before the surface is returned lets the encoder read the pixel data directly.
    cairo_surface_flush(surface.get());
    return surface;
}

}  // namespace pt::engine::raster
