#pragma once
// The logical structure of one page: its tagged content as paragraphs and figures in
// page order, with the rows of a listing (data bands whose items stand in the same
// columns row after row) grouped into a table under the listing's column headings.

#include "engine/export/pdf/pdf_page_painter.h"
#include "engine/prepared/prepared_report.h"

#include <string>
#include <vector>

namespace pt::engine::pdf {

struct StructNode {
    std::string role;        // "P", "Figure", "Table", "TR", "TH", "TD"
    std::string altText;     // figures
    std::string attributes;  // the /A entry, empty when none
    int mcid = -1;           // the marked content of a leaf
    std::vector<StructNode> kids;
};

// The elements under the page's Part, in reading order; every MCID of `tagged`
// appears in exactly one leaf.
std::vector<StructNode> pageStructure(const PreparedPage& page, const std::vector<TaggedContent>& tagged);

}  // namespace pt::engine::pdf
