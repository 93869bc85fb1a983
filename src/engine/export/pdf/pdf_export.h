#pragma once
// The PDF exporter: a prepared report becomes one PDF/A-2a document (PDF 1.7), built in
// memory. Text is embedded as subset fonts with Unicode maps, every page is tagged
// (Document, one Part per page, P for text, Figure for pictures and barcodes) and
// decorations are artifacts. Equal input and date give byte-identical output.

#include "engine/prepared/prepared_report.h"

#include <ctime>
#include <string>

namespace pt::engine {

struct PdfSettings {
    std::string title;
    std::string author;
    std::string subject;
    std::string creator;
    std::string keywords;
    std::string producer;
    std::string language;  // the catalog's /Lang; empty leaves it out
    // Creation and modification date, in the document information and the XMP packet.
    std::time_t date = 0;
};

// A report without pages still gives a valid document: one blank A4 page.
std::string exportPdf(const PreparedReport& report, const PdfSettings& settings);

}  // namespace pt::engine
