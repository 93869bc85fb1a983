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

// Decoded pictures as surfaces: those of the page being drawn and those of the page
// before, so a picture repeated from page to page (a logo) is decoded once while the
// pictures of earlier pages do not pile up in memory. A null surface: nothing to draw.
// Each entry keeps its picture alive, so no other picture can take its address while
// the entry stands.
struct PictureSurfaces {
    struct Entry {
        std::shared_ptr<const PictureSource> picture;
        Surface surface;
        MemoryCharge charge;  // the surface's pixels on the run's memory budget
    };
    std::map<const PictureSource*, Entry> current, previous;
};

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
    PictureSurfaces pictures_;
};

}  // namespace pt::engine::raster
