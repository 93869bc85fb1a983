#include "engine/export/jpeg/page_painter.h"

#include "base/errors.h"
#include "engine/export/jpeg/font_face_cache.h"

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

void setColor(cairo_t* cr, Color c)
{
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void setStroke(cairo_t* cr, const Stroke& s)
{
    setColor(cr, s.color);
    double w = std::max(s.width, 0.1);
    cairo_set_line_width(cr, w);
    std::vector<double> dashes;
    switch (s.style) {
    case LineStyle::Dash: dashes = {3 * w, w}; break;
    case LineStyle::Dot: dashes = {w, w}; break;
    case LineStyle::DashDot: dashes = {3 * w, w, w, w}; break;
    case LineStyle::DashDotDot: dashes = {3 * w, w, w, w, w, w}; break;
    case LineStyle::Solid:
    case LineStyle::Double: break;
    }
    cairo_set_dash(cr, dashes.data(), int(dashes.size()), 0);
}

// A horizontal or vertical line of a whole number of device pixels is moved onto the
// pixel grid, so that a one-pixel frame is one sharp pixel rather than two grey ones.
void snapToPixels(cairo_t* cr, Point& a, Point& b, double width)
{
    bool vertical = a.x == b.x, horizontal = a.y == b.y;
    if (!vertical && !horizontal) return;
    double dx = width, dy = width;
    cairo_user_to_device_distance(cr, &dx, &dy);
    long pixels = std::lround(std::abs(dx));
    if (pixels < 1 || std::abs(std::abs(dx) - double(pixels)) > 0.01) return;
    double offset = pixels % 2 ? 0.5 : 0.0;
    auto snap = [&](Point& p) {
        double x = p.x, y = p.y;
        cairo_user_to_device(cr, &x, &y);
        if (vertical) x = std::floor(x) + offset;
        if (horizontal) y = std::floor(y) + offset;
        cairo_device_to_user(cr, &x, &y);
        p = {x, y};
    };
    snap(a);
    snap(b);
}

void strokeSegment(cairo_t* cr, Point a, Point b, const Stroke& s)
{
    setStroke(cr, s);
    if (s.style != LineStyle::Double)
        snapToPixels(cr, a, b, s.width);
    if (s.style == LineStyle::Double) {
        // Two thin lines, one width apart on each side of the middle.
        double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        if (len == 0) return;
        double nx = -dy / len * s.width, ny = dx / len * s.width;
        cairo_set_line_width(cr, std::max(s.width / 3, 0.5));
        for (int sign : {-1, 1}) {
            cairo_move_to(cr, a.x + sign * nx, a.y + sign * ny);
            cairo_line_to(cr, b.x + sign * nx, b.y + sign * ny);
        }
    } else {
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
    }
    cairo_stroke(cr);
}

// Turns the drawing about the box centre; positive degrees turn counter-clockwise.
void rotateAbout(cairo_t* cr, const Rect& box, double degrees)
{
    if (degrees == 0) return;
    double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -degrees * kPi / 180);
    cairo_translate(cr, -cx, -cy);
}

void drawArrow(cairo_t* cr, Point tip, Point from, const Stroke& s)
{
    double angle = std::atan2(tip.y - from.y, tip.x - from.x);
    double len = std::max(6.0, s.width * 4), spread = kPi / 7;
    setColor(cr, s.color);
    cairo_move_to(cr, tip.x, tip.y);
    cairo_line_to(cr, tip.x - len * std::cos(angle - spread), tip.y - len * std::sin(angle - spread));
    cairo_line_to(cr, tip.x - len * std::cos(angle + spread), tip.y - len * std::sin(angle + spread));
    cairo_close_path(cr);
    cairo_fill(cr);
}

class ItemPainter {
public:
    ItemPainter(cairo_t* cr, FontFaceCache& fonts, PictureSurfaces& pictures)
        : cr_(cr), fonts_(fonts), pictures_(pictures)
    {
    }

    void paint(const PreparedItem& item)
    {
        if (item.frame.shadowWidth > 0 && item.frame.any()) {
            const Rect& b = item.box;
            double s = item.frame.shadowWidth;
            setColor(cr_, item.frame.shadowColor);
            cairo_rectangle(cr_, b.right(), b.y + s, s, b.h);
            cairo_rectangle(cr_, b.x + s, b.bottom(), b.w - s, s);
            cairo_fill(cr_);
        }
        if (!item.fill.isNone() && !item.is<ShapeContent>()) {
            setColor(cr_, item.fill);
            cairo_rectangle(cr_, item.box.x, item.box.y, item.box.w, item.box.h);
            cairo_fill(cr_);
        }
        std::visit([&](const auto& content) { draw(item, content); }, item.content);
        drawFrame(item.box, item.frame);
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
        if (run.glyphs.empty() || !run.face) return;
        cairo_font_face_t* face = fonts_.face(*run.face);
        if (!face) return;
        cairo_set_font_face(cr_, face);
        cairo_set_font_size(cr_, run.size * kPxPerPt);
        setColor(cr_, run.color);
        std::vector<cairo_glyph_t> glyphs;
        glyphs.reserve(run.glyphs.size());
        for (const auto& g : run.glyphs)
            glyphs.push_back({g.id, g.x, g.y});
        cairo_show_glyphs(cr_, glyphs.data(), int(glyphs.size()));

        const Glyph& first = run.glyphs.front();
        const Glyph& last = run.glyphs.back();
        double x0 = first.x, x1 = last.x + last.advance;
        double thickness = std::max(run.underlineThickness, 0.5);
        cairo_set_line_width(cr_, thickness);
        cairo_set_dash(cr_, nullptr, 0, 0);
        if (run.underline) {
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
        strokeSegment(cr_, line.from, line.to, line.stroke);
        if (line.arrowEnd) drawArrow(cr_, line.to, line.from, line.stroke);
        if (line.arrowStart) drawArrow(cr_, line.from, line.to, line.stroke);
    }

    void draw(const PreparedItem& item, const ShapeContent& shape)
    {
        const Rect& b = item.box;
        switch (shape.kind) {
        case ShapeKind::Rectangle: cairo_rectangle(cr_, b.x, b.y, b.w, b.h); break;
        case ShapeKind::RoundRectangle: {
            double r = std::min({shape.curve > 0 ? shape.curve : std::min(b.w, b.h) / 4, b.w / 2, b.h / 2});
            cairo_new_sub_path(cr_);
            cairo_arc(cr_, b.right() - r, b.y + r, r, -kPi / 2, 0);
            cairo_arc(cr_, b.right() - r, b.bottom() - r, r, 0, kPi / 2);
            cairo_arc(cr_, b.x + r, b.bottom() - r, r, kPi / 2, kPi);
            cairo_arc(cr_, b.x + r, b.y + r, r, kPi, 3 * kPi / 2);
            cairo_close_path(cr_);
            break;
        }
        case ShapeKind::Ellipse:
            cairo_save(cr_);
            cairo_translate(cr_, b.x + b.w / 2, b.y + b.h / 2);
            cairo_scale(cr_, std::max(b.w / 2, 0.01), std::max(b.h / 2, 0.01));
            cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr_);
            break;
        case ShapeKind::Triangle:
            cairo_move_to(cr_, b.x + b.w / 2, b.y);
            cairo_line_to(cr_, b.right(), b.bottom());
            cairo_line_to(cr_, b.x, b.bottom());
            cairo_close_path(cr_);
            break;
        case ShapeKind::Diamond:
            cairo_move_to(cr_, b.x + b.w / 2, b.y);
            cairo_line_to(cr_, b.right(), b.y + b.h / 2);
            cairo_line_to(cr_, b.x + b.w / 2, b.bottom());
            cairo_line_to(cr_, b.x, b.y + b.h / 2);
            cairo_close_path(cr_);
            break;
        case ShapeKind::Diagonal1:
            strokeSegment(cr_, {b.x, b.bottom()}, {b.right(), b.y}, shape.stroke);
            return;
        case ShapeKind::Diagonal2:
            strokeSegment(cr_, {b.x, b.y}, {b.right(), b.bottom()}, shape.stroke);
            return;
        }
        Color fill = shape.fill.isNone() ? item.fill : shape.fill;
        if (!fill.isNone()) {
            setColor(cr_, fill);
            cairo_fill_preserve(cr_);
        }
        setStroke(cr_, shape.stroke);
        cairo_stroke(cr_);
    }

    void draw(const PreparedItem&, const PictureContent& picture)
    {
        const Rect& place = picture.placement;
        if (!picture.picture || place.w <= 0 || place.h <= 0) return;
        cairo_surface_t* surface = pictureSurface(*picture.picture);
        if (!surface) return;
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        cairo_save(cr_);
        cairo_rectangle(cr_, place.x, place.y, place.w, place.h);
        cairo_clip(cr_);
        cairo_translate(cr_, place.x, place.y);
        cairo_scale(cr_, place.w / width, place.h / height);
        cairo_set_source_surface(cr_, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }

    void draw(const PreparedItem& item, const BarcodeContent& code)
    {
        cairo_save(cr_);
        rotateAbout(cr_, item.box, code.rotation);
        setColor(cr_, code.barColor);
        for (const auto& bar : code.bars)
            cairo_rectangle(cr_, bar.x, bar.y, bar.w, bar.h);
        cairo_fill(cr_);
        for (const auto& hex : code.hexagons) {
            double r = hex.diameter / 2;
            for (int i = 0; i < 6; ++i) {
                double a = kPi / 6 + i * kPi / 3;
                double x = hex.center.x + r * std::cos(a), y = hex.center.y + r * std::sin(a);
                i == 0 ? cairo_move_to(cr_, x, y) : cairo_line_to(cr_, x, y);
            }
            cairo_close_path(cr_);
        }
        cairo_fill(cr_);
        for (const auto& ring : code.rings) {
            cairo_new_sub_path(cr_);
            cairo_set_line_width(cr_, ring.width);
            cairo_arc(cr_, ring.center.x, ring.center.y, ring.radius, 0, 2 * kPi);
            cairo_stroke(cr_);
        }
        drawLines(code.textLines);
        cairo_restore(cr_);
    }

    void draw(const PreparedItem& item, const CheckBoxContent& box)
    {
        if (!box.checked && !box.showUnchecked) return;
        CheckStyle style = box.checked ? box.checkStyle : box.uncheckStyle;
        const Rect& b = item.box;
        double m = std::min(b.w, b.h) * 0.2;
        double x0 = b.x + m, y0 = b.y + m, x1 = b.right() - m, y1 = b.bottom() - m;
        Stroke s;
        s.color = box.checkColor;
        s.width = std::max(1.0, std::min(b.w, b.h) / 8);
        switch (style) {
        case CheckStyle::Cross:
            strokeSegment(cr_, {x0, y0}, {x1, y1}, s);
            strokeSegment(cr_, {x0, y1}, {x1, y0}, s);
            break;
        case CheckStyle::Check:
            setStroke(cr_, s);
            cairo_move_to(cr_, x0, (y0 + y1) / 2);
            cairo_line_to(cr_, x0 + (x1 - x0) * 0.4, y1);
            cairo_line_to(cr_, x1, y0);
            cairo_stroke(cr_);
            break;
        case CheckStyle::LineCross:
            strokeSegment(cr_, {b.x, b.y}, {b.right(), b.bottom()}, s);
            strokeSegment(cr_, {b.x, b.bottom()}, {b.right(), b.y}, s);
            break;
        case CheckStyle::Plus:
            strokeSegment(cr_, {(x0 + x1) / 2, y0}, {(x0 + x1) / 2, y1}, s);
            strokeSegment(cr_, {x0, (y0 + y1) / 2}, {x1, (y0 + y1) / 2}, s);
            break;
        }
    }

    // The picture's surface: kept from the previous page (a logo on every page is
    // decoded once), else decoded now; null when there is nothing to draw.
    cairo_surface_t* pictureSurface(const PictureSource& picture)
    {
        if (const auto it = pictures_.current.find(&picture); it != pictures_.current.end())
            return it->second.get();
        Surface surface;
        if (auto kept = pictures_.previous.extract(&picture))
            surface = std::move(kept.mapped());
        else
            surface = makeSurface(picture);
        return pictures_.current.emplace(&picture, std::move(surface)).first->second.get();
    }

    static Surface makeSurface(const PictureSource& picture)
    {
        const std::shared_ptr<const Raster> pixels = picture.pixels();
        if (!pixels || pixels->width <= 0 || pixels->height <= 0 ||
            pixels->rgba.size() < std::size_t(pixels->width) * pixels->height * 4)
            return nullptr;
        const Raster& img = *pixels;
        Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height));
        if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
            throw Exception("Cannot create a picture image of " + std::to_string(img.width) + " x " +
                            std::to_string(img.height) + " pixels: " + cairo_status_to_string(status));
        cairo_surface_flush(surface.get());
        unsigned char* data = cairo_image_surface_get_data(surface.get());
        int stride = cairo_image_surface_get_stride(surface.get());
        for (int y = 0; y < img.height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
            for (int x = 0; x < img.width; ++x) {
                const std::uint8_t* p = &img.rgba[(std::size_t(y) * img.width + x) * 4];
                std::uint32_t a = p[3];
                auto pre = [a](std::uint8_t c) { return (std::uint32_t(c) * a + 127) / 255; };
                row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
            }
        }
        cairo_surface_mark_dirty(surface.get());
        return surface;
    }

    void drawFrame(const Rect& b, const Frame& f)
    {
        if (f.left) strokeSegment(cr_, {b.x, b.y}, {b.x, b.bottom()}, f.leftLine);
        if (f.top) strokeSegment(cr_, {b.x, b.y}, {b.right(), b.y}, f.topLine);
        if (f.right) strokeSegment(cr_, {b.right(), b.y}, {b.right(), b.bottom()}, f.rightLine);
        if (f.bottom) strokeSegment(cr_, {b.x, b.bottom()}, {b.right(), b.bottom()}, f.bottomLine);
    }

    cairo_t* cr_;
    FontFaceCache& fonts_;
    PictureSurfaces& pictures_;
};

}  // namespace

PagePainter::PagePainter() : fonts_(std::make_unique<FontFaceCache>()) {}
PagePainter::~PagePainter() = default;

int PagePainter::pixels(double mm, double dpi)
{
    return std::max(1, int(std::lround(mm / 25.4 * dpi)));
}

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
    Color background = page.background.isNone() ? Color::rgb(255, 255, 255) : page.background;
    setColor(cr, background);
    cairo_paint(cr);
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
    pictures_.previous.clear();
    cairo_surface_flush(surface.get());
    return surface;
}

}  // namespace pt::engine::raster
