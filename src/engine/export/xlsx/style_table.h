#pragma once
// The workbook's style part: fonts, fills, borders, number formats and the cell formats
// combining them, each written once however many cells share it.

#include "engine/prepared/prepared_report.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace pt::engine::xlsx {

struct CellStyle {
    const FontSpec* font = nullptr;
    Color fill = Color::none();
    // Border sides to draw on this very cell (outer edges of a merged range only).
    const Stroke* left = nullptr;
    const Stroke* top = nullptr;
    const Stroke* right = nullptr;
    const Stroke* bottom = nullptr;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wrap = false;
    int textRotation = 0;      // the sheet's encoding: 0..90 up, 91..180 down
    std::string numberFormat;  // empty: General
};

// Every value of the style that its markup depends on, in a fixed layout: equal keys
// give equal markup.
std::string styleKey(const CellStyle& style);

class StyleTable {
public:
    StyleTable();
    // Index of the cell format (the "s" attribute of a cell).
    std::size_t cellFormat(const CellStyle& style);
    std::string xml() const;

private:
    std::size_t intern(std::vector<std::string>& list, std::map<std::string, std::size_t>& index,
                       std::string entry);
    std::size_t buildCellFormat(const CellStyle& style);

    std::vector<std::string> fonts_, fills_, borders_, cellXfs_;
    std::map<std::string, std::size_t> fontIndex_, fillIndex_, borderIndex_, xfIndex_;
    std::map<std::string, int> numberFormats_;
    // The cell format already found for a style's values: a sheet has thousands of
    // cells in a handful of styles, and their markup need not be written again.
    std::unordered_map<std::string, std::size_t> formatOfStyle_;
};

}  // namespace pt::engine::xlsx
