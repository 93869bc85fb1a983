#pragma once
// The PDF exporter: a prepared report becomes one PDF/A-2a document (PDF 1.7), built in
// memory. Text is embedded as subset fonts with Unicode maps, every page is tagged
// (Document, one Part per page, P for text, Figure for pictures and barcodes, headings,
// tables of listings; see pdf_structure.h) and decorations and page furniture are
// artifacts. Equal input and date give byte-identical output.

#include "engine/export/document_writer.h"
#include "engine/prepared/prepared_report.h"

#include <ctime>
#include <memory>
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

// Writes each page's objects (content stream, structure elements, its entry of the
// parent tree) as the page arrives; what only the end can write (font subsets, the page
// tree, the structure tree root) waits as object numbers and glyph sets. A document
// given no page still gets one: a blank A4 page.
class PdfWriter final : public DocumentWriter {
public:
    explicit PdfWriter(const PdfSettings& settings);
    ~PdfWriter() override;
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    void addPage(const PreparedPage& page) override;
    ByteBlocks finish() override;

private:
    class Document;
    std::unique_ptr<Document> document_;
};

// The whole report through a PdfWriter.
std::string exportPdf(const PreparedReport& report, const PdfSettings& settings);

}  // namespace pt::engine
