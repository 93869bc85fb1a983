#pragma once
// The document outline (bookmarks): the entries the pages carry, collected page by page
// as each page object is written, then written as one /Outlines tree whose items open
// their page at the entry's height.

#include "engine/export/pdf/pdf_objects.h"
#include "engine/export/pdf/pdf_page_units.h"
#include "engine/prepared/prepared_report.h"

#include <vector>

namespace pt::engine::pdf {

class OutlineWriter {
public:
    // `pageObject` is the number of `page`'s page object, written in `units`.
    void addPage(int pageObject, const PreparedPage& page, const PageUnits& units);
    bool empty() const { return entries_.empty(); }
    // Writes the items and the outline dictionary; answers the dictionary's number for
    // the catalog's /Outlines. Only when not empty.
    int write(ObjectTable& objects) const;

private:
    struct Placed {
        OutlineEntry entry;
        int pageObject = 0;
        double top = 0;  // page units from the page's bottom
    };
    std::vector<Placed> entries_;
};

}  // namespace pt::engine::pdf
