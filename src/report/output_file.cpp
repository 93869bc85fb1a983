#include "report/output_file.h"

#include "engine/export/html/html_export.h"
#include "engine/export/jpeg/jpeg_export.h"
#include "engine/export/pdf/pdf_export.h"
#include "engine/export/xlsx/xlsx_export.h"
#include "platform/platform.h"
#include "report/document_information.h"

#include <exception>
#include <string_view>
#include <vector>

namespace pt::report {

ByteBlocks exportReport(const engine::PreparedReport& report, const std::string& output,
                        engine::ErrorSink& errors, std::time_t fileDate)
{
    try {
        if (output == "pdf")
            return ByteBlocks(engine::exportPdf(report, reportPdfSettings(fileDate)));
        if (output == "xlsx")
            return ByteBlocks(engine::exportXlsx(report, kXlsxApplication));
        if (output == "html") {
            ByteBlocks document;
            engine::exportHtml(report, document);
            return document;
        }
        if (output == "jpg") {
            ByteBlocks images;
            engine::exportJpeg(report, images);
            return images;
        }
    } catch (const std::exception& error) {
        errors.add(error.what());
    }
    return {};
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
