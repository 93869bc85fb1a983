#pragma once

#include "engine/export/document_writer.h"
#include "engine/export/xlsx/sheet_grid.h"
#include "engine/prepared/prepared_report.h"

#include <cstddef>
#include <memory>
#include <string>

namespace pt::engine {

namespace xlsx {
class SheetBuilder;
}

// One Office Open XML workbook, built in memory: a sheet holding every page one after
// another with a page break between pages; when the next page's rows would not fit into
// the sheet's 1,048,576 (`rowsPerSheet`), the pages continue on a further sheet. The edges of the page's text
// items make the column and row grid; each text item becomes a (merged) cell with its font, fill, borders and
// alignment. Pictures, shapes and barcodes have no cell form. `application` names the writing program in the
// extended properties; empty leaves it out. Pages are fed one by one; each leaves only what its cells need
// until finish() lays the column grid over all of them.
class XlsxWriter final : public DocumentWriter {
public:
    explicit XlsxWriter(std::string application, std::size_t rowsPerSheet = xlsx::kMaxSheetRows);
    ~XlsxWriter() override;
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    void addPage(const PreparedPage& page) override;
    ByteBlocks finish() override;

private:
    std::string application_;
    std::unique_ptr<xlsx::SheetBuilder> sheet_;
};

// The whole report through an XlsxWriter.
std::string exportXlsx(const PreparedReport& report, const std::string& application = {},
                       std::size_t rowsPerSheet = xlsx::kMaxSheetRows);

}  // namespace pt::engine
