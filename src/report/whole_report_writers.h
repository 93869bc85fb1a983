#pragma once
// PDF and XLSX writers that keep the pages they are given and export them whole at the
// end, for as long as those two exporters read a whole prepared report.

#include "engine/export/document_writer.h"
#include "engine/export/pdf/pdf_export.h"

#include <string>
#include <utility>

namespace pt::report {

class WholePdfWriter final : public engine::DocumentWriter {
public:
    explicit WholePdfWriter(const engine::PdfSettings& settings) : settings_(settings) {}
    void addPage(const engine::PreparedPage& page) override { pages_.addPage(page); }
    ByteBlocks finish() override;

private:
    engine::PdfSettings settings_;
    engine::KeepingPageSink pages_;
};

class WholeXlsxWriter final : public engine::DocumentWriter {
public:
    explicit WholeXlsxWriter(std::string application) : application_(std::move(application)) {}
    void addPage(const engine::PreparedPage& page) override { pages_.addPage(page); }
    ByteBlocks finish() override;

private:
    std::string application_;
    engine::KeepingPageSink pages_;
};

}  // namespace pt::report
