#pragma once
// Bands of a report page. The template keeps them flat in the page, in design order;
// the layout works out which header, footer, group and detail band belongs to which
// data band from their kinds and positions.

#include "engine/model/appearance.h"
#include "engine/model/object.h"
#include "engine/model/view.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pt::engine::model {

enum class BandKind {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    ColumnHeader,
    ColumnFooter,
    Header,
    Footer,
    MasterData,
    DetailData,
    SubdetailData,
    DataBand4,
    DataBand5,
    DataBand6,
    GroupHeader,
    GroupFooter,
    Child,
    Overlay,
};

// "MasterData" for BandKind::MasterData (the class name without "Tfrx").
std::string_view bandKindName(BandKind kind);
bool isDataBand(BandKind kind);  // MasterData, DetailData, SubdetailData, DataBand4..6
// Nesting level of a data band: MasterData 1, DetailData 2, SubdetailData 3, DataBand4 4...
int dataBandLevel(BandKind kind);

struct Band : ObjectBase {
    BandKind kind = BandKind::MasterData;
    double left = 0, top = 0, width = 0, height = 0;  // px; top is a design position only

    // Every band.
    bool visible = true;
    bool stretched = false;
    bool startNewPage = false;
    bool allowSplit = false;
    bool keepChild = false;
    bool printChildIfInvisible = false;
    std::string child;  // name of a Child band printed right after this one
    std::string outlineText;
    Fill fill;
    Frame frame;
    bool parentFont = true;
    FontSpec font;  // resolved: the page's font when parentFont

    // Data bands.
    std::string dataSet;      // component name, as written (DataSet)
    std::string dataSetName;  // user name of the data source (DataSetName)
    int rowCount = 0;         // print N times without a data source
    std::string filter;       // expression
    int columns = 0;
    double columnWidth = 0, columnGap = 0;  // px
    bool keepTogether = false;              // data and group bands
    bool keepHeader = false;
    bool keepFooter = false;
    bool printIfDetailEmpty = false;
    bool footerAfterEach = false;

    // Group header.
    std::string condition;  // expression
    bool resetPageNumbers = false;
    bool drillDown = false;
    bool keepWithData = false;  // not left alone at a page's foot: moves on with its first row

    // Header, group header and column header.
    bool reprintOnNewPage = false;

    // Page header and page footer.
    bool printOnFirstPage = true;
    bool printOnLastPage = true;

    // Report summary.
    bool printAtBottom = false;

    // Overlay.
    bool printOnTop = false;

    std::vector<std::unique_ptr<View>> views;  // in template order
};

}  // namespace pt::engine::model
