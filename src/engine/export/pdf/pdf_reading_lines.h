#pragma once
// Tagged content grouped as a reader meets it: by band printing, each printing cut into
// lines of items that stand side by side, each line read left to right. Objects outside
// any band are placed among the printings by their position on the page.

#include "engine/export/pdf/pdf_page_painter.h"
#include "engine/prepared/prepared_report.h"

#include <cstdint>
#include <vector>

namespace pt::engine::pdf {

struct Column {
    double left = 0, right = 0;
};

struct ReadingLine {
    std::vector<int> mcids;       // left to right
    std::vector<Column> columns;  // the items' distinct extents, left to right
    double top = 0, bottom = 0;
};

struct BandReading {
    std::uint32_t print = 0;  // 0 for an object outside any band
    BandRole role = BandRole::Other;
    std::vector<ReadingLine> lines;  // top to bottom
    double top() const { return lines.empty() ? 0 : lines.front().top; }
};

// The page's printings in reading order.
std::vector<BandReading> bandReadings(const PreparedPage& page, const std::vector<TaggedContent>& tagged);

// Whether a text holds nothing to read: no characters but blanks.
bool isBlankText(const TextContent& text);

// Whether the PDF tags an item's drawing as content (unless it is page furniture).
bool drawsContent(const PreparedItem& item);

bool sameColumns(const std::vector<Column>& a, const std::vector<Column>& b);
// Headings stand over the columns when they are as many and each overlaps its column.
bool headsColumns(const std::vector<Column>& headings, const std::vector<Column>& columns);
// The column an item belongs to: the one it fills, else the one nearest its centre.
std::size_t columnOf(const Rect& box, const std::vector<Column>& columns);

}  // namespace pt::engine::pdf
