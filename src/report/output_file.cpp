#include "report/output_file.h"

#include "engine/export/html/html_export.h"
#include "engine/export/jpeg/jpeg_export.h"
#include "engine/export/pdf/pdf_export.h"
#include "engine/export/xlsx/xlsx_export.h"
#include "platform/platform.h"
#include "report/document_information.h"

#include <exception>
#include <string_view>
#include <utility>
#include <vector>

namespace pt::report {

std::unique_ptr<engine::DocumentWriter> makeDocumentWriter(const std::string& output, std::time_t fileDate)
{
    if (output == "pdf")
        return std::make_unique<engine::PdfWriter>(reportPdfSettings(fileDate));
    if (output == "xlsx")
        return std::make_unique<engine::XlsxWriter>(kXlsxApplication);
    if (output == "html")
        return std::make_unique<engine::HtmlWriter>();
    if (output == "jpg")
        return std::make_unique<engine::JpegWriter>();
    return nullptr;
}

ReportExport::ReportExport(std::string output, std::time_t fileDate)
    : output_(std::move(output)), fileDate_(fileDate)
{
    restart();
}

void ReportExport::restart()
{
    error_.reset();
    writer_.reset();  // its bytes go before the next writer makes its own
    try {
        writer_ = makeDocumentWriter(output_, fileDate_);
    } catch (const std::exception& error) {
        error_ = error.what();
    }
}

void ReportExport::addPage(const engine::PreparedPage& page)
{
    if (!writer_)
        return;
    try {
        writer_->addPage(page);
    } catch (const std::exception& error) {
        error_ = error.what();
        writer_.reset();
    }
}

ByteBlocks ReportExport::finish(engine::ErrorSink& errors)
{
    if (error_) {
        errors.add(*error_);
        return {};
    }
    if (!writer_)
        return {};
    try {
        const auto writer = std::move(writer_);
        return writer->finish();
    } catch (const std::exception& error) {
        errors.add(error.what());
    }
    return {};
}

ByteBlocks exportReport(const engine::PreparedReport& report, const std::string& output,
                        engine::ErrorSink& errors, std::time_t fileDate)
{
    ReportExport out(output, fileDate);
    for (const engine::PreparedPage& page : report.pages)
        out.addPage(page);
    return out.finish(errors);
}

void writeOutputFile(const std::string& path, const ByteBlocks& bytes)
{
    const std::vector<std::string_view> pieces(bytes.blocks().begin(), bytes.blocks().end());
    if (platform::fileExists(path))
        platform::removeFile(path);
    platform::writeNewFilePieces(path, pieces);
}

void writeOutputFile(const std::string& path, std::string_view bytes)
{
    if (platform::fileExists(path))
        platform::removeFile(path);
    platform::writeNewFile(path, bytes);
}

}  // namespace pt::report
