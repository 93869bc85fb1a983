/*
 * Maps band kinds to their names and to a data-band nesting level. isDataBand is defined through
 * that level, so a kind counts as a data band exactly when dataBandLevel gives it a level above
 * zero.
 */
#include "engine/model/band.h"

namespace pt::engine::model {

std::string_view bandKindName(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return "ReportTitle";
    case BandKind::ReportSummary: return "ReportSummary";
    case BandKind::PageHeader: return "PageHeader";
    case BandKind::PageFooter: return "PageFooter";
    case BandKind::ColumnHeader: return "ColumnHeader";
    case BandKind::ColumnFooter: return "ColumnFooter";
    case BandKind::Header: return "Header";
    case BandKind::Footer: return "Footer";
    case BandKind::MasterData: return "MasterData";
    case BandKind::DetailData: return "DetailData";
    case BandKind::SubdetailData: return "SubdetailData";
    case BandKind::DataBand4: return "DataBand4";
    case BandKind::DataBand5: return "DataBand5";
    case BandKind::DataBand6: return "DataBand6";
    case BandKind::GroupHeader: return "GroupHeader";
    case BandKind::GroupFooter: return "GroupFooter";
    case BandKind::Child: return "Child";
    case BandKind::Overlay: return "Overlay";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; the
    // caller then gets an empty name.
    return "";
}

int dataBandLevel(BandKind kind)
{
    switch (kind) {
    case BandKind::MasterData: return 1;
    case BandKind::DetailData: return 2;
    case BandKind::SubdetailData: return 3;
    case BandKind::DataBand4: return 4;
    case BandKind::DataBand5: return 5;
    case BandKind::DataBand6: return 6;
    // Headers, footers, group, child and overlay bands land here with level 0, which isDataBand
    // reads as not a data band.
    default: return 0;
    }
}

bool isDataBand(BandKind kind) { return dataBandLevel(kind) > 0; }

}  // namespace pt::engine::model
