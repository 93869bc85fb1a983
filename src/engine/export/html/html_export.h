#pragma once

#include "base/byte_blocks.h"
#include "engine/export/document_writer.h"
#include "engine/prepared/prepared_report.h"

#include <memory>
#include <string>

namespace pt::engine {

struct HtmlOptions {
    std::string title;  // the document's title; may be empty
};

// One HTML 4.01 Transitional document in UTF-8 holding every page one after another:
// each page a block of its paper size, text items and lines absolutely positioned at
// their prepared places (text as the layout broke it into lines, each run of glyphs in
// its own look: bold, italic, colour, size, raised, underlined), fonts named by the
// template's family then the family of the face the layout drew with. Rotated text (the
// draft watermark) is clipped to its box on the page and turned inside it with a CSS
// transform, behind the page's content. Printed, each page block is one sheet of its
// paper size (CSS @page), the document's pages one after another. Pictures,
// shapes, barcodes and check boxes have no HTML form here and are left out. A report
// without pages gives a document with an empty body.
class HtmlWriter final : public DocumentWriter {
public:
    explicit HtmlWriter(const HtmlOptions& options = {});
    ~HtmlWriter() override;
    HtmlWriter(const HtmlWriter&) = delete;
    HtmlWriter& operator=(const HtmlWriter&) = delete;

    void addPage(const PreparedPage& page) override;
    ByteBlocks finish() override;

private:
    void writeHead(const PreparedPage* first);

    class Pages;
    std::string title_;
    std::unique_ptr<Pages> pages_;  // from the first page on
    ByteBlocks out_;
};

// The document of a whole report, page by page to the end of `out`.
void exportHtml(const PreparedReport& report, ByteBlocks& out, const HtmlOptions& options = {});

// The same document in one string.
std::string exportHtml(const PreparedReport& report, const HtmlOptions& options = {});

}  // namespace pt::engine
