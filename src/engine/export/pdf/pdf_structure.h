#pragma once
// The logical structure of one page: its tagged content as a reader needs it. The
// rows of a listing (data band printings of one line whose items stand in the same
// columns row after row) become a table under the column headings standing right above
// them, or under the running page header's headings; the report's title and its
// groups' headings become headings; the rest is read line by line, a label kept with
// the value to its right.

#include "engine/export/pdf/pdf_page_painter.h"
#include "engine/prepared/prepared_report.h"

#include <string>
#include <vector>

namespace pt::engine::pdf {

struct StructNode {
    std::string role;        // "P", "H1", "Figure", "Table", "TR", "TH", "TD", ...
    std::string altText;     // figures
    std::string attributes;  // the /A entry, empty when none
    std::vector<int> mcids;  // the marked content the element holds, in reading order
    std::vector<StructNode> kids;
};

// What earlier pages decided for the later ones.
struct DocumentReading {
    bool titled = false;  // the report's title has been read as its first heading
};

// Per item of the page: whether it is a running page header's column heading that is
// read as the heading row of the page's first table rather than as page furniture.
std::vector<bool> runningColumnHeadings(const PreparedPage& page);

// The elements under the page's Part, in reading order; every MCID of `tagged`
// appears in exactly one element.
std::vector<StructNode> pageStructure(const PreparedPage& page, const std::vector<TaggedContent>& tagged,
                                      DocumentReading& reading);

}  // namespace pt::engine::pdf
