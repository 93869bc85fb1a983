/*
 * Builds a worksheet's pageMargins and pageSetup XML from a report page. sheetPaperSize matches
 * the page's two sides, in either orientation, against a table of numbered paper sizes. fitScale
 * finds the print percentage that fits the column grid into the printable width. pageSetupXml
 * writes the margins in inches, the paper as a number or as explicit millimetres, the scale when
 * it is not 100, and the orientation.
 */
#include "engine/export/xlsx/page_setup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace pt::engine::xlsx {

namespace {

struct Paper {
    int number;
    double width, height;  // mm, portrait
};

constexpr std::array kPapers{
    Paper{1, 215.9, 279.4}, Paper{3, 279.4, 431.8},  Paper{5, 215.9, 355.6},  Paper{7, 184.15, 266.7},
    Paper{8, 297, 420},     Paper{9, 210, 297},      Paper{11, 148, 210},     Paper{12, 257, 364},
    Paper{13, 182, 257},    Paper{14, 215.9, 330.2}, Paper{20, 104.8, 241.3}, Paper{27, 110, 220},
    Paper{28, 162, 229},    Paper{34, 176, 250},     Paper{66, 420, 594},     Paper{70, 105, 148},
};

// Both sides must lie within 1 mm of a table entry, so a page size with small rounding errors
// still matches.
constexpr double kPaperTolerance = 1.0;  // mm

std::string number(double v)
{
    char buffer[32];
    // "%.6g" gives six significant digits with no trailing zeros: 25.4 mm becomes "1" inch.
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    return buffer;
}

// For example, 10 mm becomes "0.393701".
std::string inches(double mm) { return number(mm / 25.4); }

}  // namespace

int sheetPaperSize(double widthMm, double heightMm)
{
    // Ordering the sides lets a landscape page match the table's portrait entries.
    const double shorter = std::min(widthMm, heightMm), longer = std::max(widthMm, heightMm);
    for (const Paper& p : kPapers)
        if (std::abs(p.width - shorter) < kPaperTolerance && std::abs(p.height - longer) < kPaperTolerance)
            return p.number;
    return 0;
}

int fitScale(const PreparedPage& page, double gridWidthPx)
{
    const double printable = (page.paperWidth - page.leftMargin - page.rightMargin) * kPxPerMm;
    // There is no scaling when the grid already fits. A non-positive width on either side also
    // returns 100, which keeps the division below away from zero.
    if (gridWidthPx <= printable || gridWidthPx <= 0 || printable <= 0)
        return 100;
    // Printable 700 px and grid 1000 px gives floor(70) = 70. A grid of 10000 px gives 7, which is
    // clamped up to 10.
    return std::clamp(int(std::floor(100 * printable / gridWidthPx)), 10, 100);
}

std::string pageSetupXml(const PreparedPage& page, int scale)
{
    std::string xml = "<pageMargins left=\"" + inches(page.leftMargin) + "\" right=\"" +
                      inches(page.rightMargin) + "\" top=\"" + inches(page.topMargin) + "\" bottom=\"" +
                      inches(page.bottomMargin) + "\" header=\"0\" footer=\"0\"/>";
    xml += "<pageSetup";
    // Orientation comes from the paper's dimensions, not from the page's landscape field.
    const bool landscape = page.paperWidth > page.paperHeight;
    // A sheet names the paper upright and turns it by the orientation.
    if (const int size = sheetPaperSize(page.paperWidth, page.paperHeight))
        xml += " paperSize=\"" + std::to_string(size) + "\"";
    else
        xml += " paperHeight=\"" + number(std::max(page.paperWidth, page.paperHeight)) +
               "mm\" paperWidth=\"" + number(std::min(page.paperWidth, page.paperHeight)) + "mm\"";
    if (scale != 100)
        xml += " scale=\"" + std::to_string(scale) + "\"";
    xml += std::string(" orientation=\"") + (landscape ? "landscape" : "portrait") + "\"/>";
    return xml;
}

}  // namespace pt::engine::xlsx
