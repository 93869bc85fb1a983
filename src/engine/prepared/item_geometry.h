#pragma once
// The drawing of every item kind that is not glyphs or pixels, as paths in page px: frame
// sides, drop shadows, lines with their arrow heads, shapes, check marks and barcode
// modules. The painters of all formats only fill and stroke what this returns, so a PDF
// page and a JPEG page show the same marks.

#include <optional>
#include <vector>

#include "engine/prepared/path.h"
#include "engine/prepared/prepared_report.h"

namespace pt::engine {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round };

struct Pen {
    Color color = Color::rgb(0, 0, 0);
    double width = 1;            // px
    std::vector<double> dashes;  // on, off, on, off ... px; empty for a solid line
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// A path filled (when `fill` is a colour), then stroked (when there is a pen).
struct PathPaint {
    Path path;
    Color fill = Color::none();
    std::optional<Pen> pen;
};

// The dash pattern of a line style, in multiples of the line's width (at least 1 px).
std::vector<double> dashPattern(LineStyle style, double width);

// How a line of this stroke is drawn: solid lines get square caps, so frame sides meet
// at the corners; dashed ones butt caps, so the dashes keep their length.
Pen penFor(const Stroke& stroke);

// The straight line from a to b in the stroke's style: Double is two parallel lines of
// the stroke's width, one width either side of the given line.
Path strokeLines(Point a, Point b, const Stroke& stroke);

// The drop shadow beneath an item (right and bottom strips), then its fill.
std::vector<PathPaint> backgroundGeometry(const PreparedItem& item);

// The drawn frame sides in the order top, left, bottom, right; sides of the same stroke
// share one path.
std::vector<PathPaint> frameGeometry(const PreparedItem& item);

// The line itself and its arrow heads (filled when solid, else two strokes).
std::vector<PathPaint> lineGeometry(const LineContent& line);

// The shape inside the item's box, inset by half the stroke so the stroke stays inside.
std::optional<PathPaint> shapeGeometry(const Rect& box, const ShapeContent& shape);

// The check or uncheck mark, centred in the largest square of the box; none when the
// box shows nothing.
std::optional<PathPaint> checkMarkGeometry(const Rect& box, const CheckBoxContent& check);

// Bars and hexagons filled in one path, then each ring stroked, unrotated (the painter
// turns the whole barcode by its rotation about the box centre).
std::vector<PathPaint> barcodeGeometry(const BarcodeContent& code);

}  // namespace pt::engine
