#pragma once
// Draws prepared pages with cairo: the raster twin of the PDF writer, from the same
// items, glyphs and positions.

#include "engine/prepared/prepared_report.h"

#include <cairo.h>

#include <map>
#include <memory>

namespace pt::engine::raster {

class FontFaceCache;

// Owns a cairo image surface of one page.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

class PagePainter {
public:
    PagePainter();
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;

    // The page at `dpi`, white (or the page colour) under its items.
    Surface paint(const PreparedPage& page, double dpi);

    static int pixels(double mm, double dpi);

private:
    std::unique_ptr<FontFaceCache> fonts_;
    // A picture repeated on many pages (a logo) is converted to a surface once.
    std::map<const Raster*, Surface> pictures_;
};

}  // namespace pt::engine::raster
