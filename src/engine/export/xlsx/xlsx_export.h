#pragma once

#include "engine/prepared/prepared_report.h"

#include <string>

namespace pt::engine {

// One Office Open XML workbook, built in memory: a single sheet holding every page one
// after another with a page break between pages. The edges of the page's text items
// make the column and row grid; each text item becomes a (merged) cell with its font,
// fill, borders and alignment. Pictures, shapes and barcodes have no cell form.
// `application` names the writing program in the extended properties; empty leaves it out.
std::string exportXlsx(const PreparedReport& report, const std::string& application = {});

}  // namespace pt::engine
