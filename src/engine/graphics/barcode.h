#pragma once
// Barcode objects: the template's bar type names mapped to symbologies, encoded with
// zint and turned into drawing primitives (bars, hexagons, rings) inside the object's
// box, with the human-readable text laid out like any other text.

#include <map>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "engine/prepared/prepared_report.h"
#include "engine/text/text_layouter.h"

namespace pt::engine {

// Data the symbology cannot encode, or a bar type we do not know.
class BarcodeError : public pt::Exception {
public:
    using pt::Exception::Exception;
};

struct BarcodeSpec {
    std::string barType = "bcCode39";  // template name: bcCode128, bcCodeEAN13, bcCodeQR, ...
    std::string data;
    bool calcCheckSum = true;  // add the optional check character where one exists
    double wideBarRatio = 2;   // wide to narrow element width, two-width symbologies
    double zoom = 1;           // px per narrow module; 2D symbols fill their box instead
    double rotation = 0;       // degrees counter-clockwise: 0, 90, 180, 270
    bool showText = true;
    FontSpec font;
    Color color = Color::rgb(0, 0, 0);
    // 2D options by name, as in the template's BarProperties.* attributes
    // ("ErrorLevels", "Columns", "Rows", "Encoding", ...); unknown names are ignored.
    std::map<std::string, std::string> properties;
};

// The symbology's common name ("Code 128", "QR Code"); "Barcode" for an unknown type.
std::string symbologyName(std::string_view barType);

// True for the matrix and stacked symbologies (drawn without human-readable text).
bool isTwoDimensional(std::string_view barType);

struct BarcodeSize {
    double width = 0, height = 0;  // px, before rotation
};

// The natural size of the symbol at the barcode's zoom (one module `zoom` px): linear
// symbols have a natural width only (height 0: they take the box's height).
BarcodeSize naturalBarcodeSize(const BarcodeSpec& barcode);

// Encodes and lays out the symbol in `box` (page px): a linear symbol from the box's
// left edge, `zoom` px per module, its bars as tall as the box less one text line when
// the text shows; a 2D symbol from the top-left corner with square cells as large as
// the box allows. A quarter turn lays it out in the box with width and height swapped
// about its centre (like text); `rotation` tells the exporter to turn it back. Throws
// BarcodeError.
BarcodeContent renderBarcode(const BarcodeSpec& barcode, const Rect& box, const TextLayouter& layouter);

}  // namespace pt::engine
