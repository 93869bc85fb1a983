#pragma once
// The sheet's print settings taken from the report page: paper (a sheet's numbered
// size, else its own size in millimetres), orientation, margins and the print scale
// that fits the column grid to the paper's printable width.

#include "engine/prepared/prepared_report.h"

#include <string>

namespace pt::engine::xlsx {

// The sheet's number of a paper size in portrait (mm), 0 when it has none.
int sheetPaperSize(double widthMm, double heightMm);

// Percent (10..100) that brings a grid `gridWidthPx` wide into the page's printable width.
int fitScale(const PreparedPage& page, double gridWidthPx);

// <pageMargins/> and <pageSetup/>, in the order a worksheet holds them.
std::string pageSetupXml(const PreparedPage& page, int scale);

}  // namespace pt::engine::xlsx
