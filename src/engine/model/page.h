#pragma once
// Pages of a template: report pages (and their dot-matrix twin) hold bands and free
// objects; dialog and data pages load but never print.

#include "engine/model/appearance.h"
#include "engine/model/band.h"
#include "engine/model/object.h"
#include "engine/model/view.h"

#include <memory>
#include <string>
#include <vector>

namespace pt::engine::model {

enum class PageKind {
    Report,     // TfrxReportPage
    DotMatrix,  // TfrxDMPPage
    Dialog,     // TfrxDialogPage
    Data,       // TfrxDataPage
};

enum class Orientation { Portrait, Landscape };

struct Page : ObjectBase {
    PageKind kind = PageKind::Report;

    // Paper, in mm; width and height already reflect the orientation.
    int paperSize = 9;  // Windows paper code: 9 A4, 8 A3, 256 custom
    double paperWidth = 210, paperHeight = 297;
    double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10;
    Orientation orientation = Orientation::Portrait;
    bool mirrorMargins = false;

    int columns = 0;                      // 0 or 1: one column
    double columnWidth = 0;               // mm
    std::vector<double> columnPositions;  // mm, one per column (ColumnPositions.Text)

    Frame frame;  // around the printable area
    Fill fill;
    FontSpec font;                     // default font of bands and objects with ParentFont
    std::string dataSet, dataSetName;  // print the page once per row of this data set
    bool titleBeforeHeader = true;
    bool printOnPreviousPage = false;
    bool resetPageNumbers = false;
    bool endlessWidth = false, endlessHeight = false;
    bool visible = true;
    Picture backPicture;  // BackPicture.PropData

    // Dialog pages: size of the form (px) and caption; never shown.
    double left = 0, top = 0, width = 0, height = 0;
    std::string caption;

    std::vector<std::unique_ptr<Band>> bands;  // in template order
    std::vector<std::unique_ptr<View>> views;  // objects directly on the page

    bool printable() const { return kind == PageKind::Report || kind == PageKind::DotMatrix; }
};

}  // namespace pt::engine::model
