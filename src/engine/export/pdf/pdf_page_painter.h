#pragma once
// Turns one prepared page into a content stream, the resources it uses and the tagged
// content it holds, in the order of the page's item list.

#include "engine/export/pdf/pdf_content.h"
#include "engine/export/pdf/pdf_fonts.h"
#include "engine/export/pdf/pdf_images.h"
#include "engine/export/pdf/pdf_objects.h"
#include "engine/export/pdf/pdf_page_units.h"
#include "engine/prepared/prepared_report.h"

#include <map>
#include <string>
#include <vector>

namespace pt::engine::pdf {

// One marked-content sequence of a page that belongs in the structure tree; its MCID
// is its index in the page's list.
struct TaggedContent {
    std::string role;      // "P" or "Figure"
    std::string altText;   // for figures
    std::size_t item = 0;  // the page item it shows
};

struct PaintedPage {
    PageUnits units;  // the content is drawn in these
    std::string content;
    std::map<std::string, int> fonts;  // resource name -> object number
    std::map<std::string, int> xobjects;
    std::vector<TaggedContent> tagged;
};

struct DocumentResources {
    ObjectTable& objects;
    FontSet& fonts;
    ImageSet& images;
};

// `runningHeadings` marks the page header's items that are tagged as column headings
// (see runningColumnHeadings); an empty list marks none.
PaintedPage paintPage(const PreparedPage& page, DocumentResources& resources,
                      const std::vector<bool>& runningHeadings = {});

}  // namespace pt::engine::pdf
