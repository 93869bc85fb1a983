#include "report/output_file.h"

#include "engine/export/html/html_export.h"
#include "engine/export/jpeg/jpeg_export.h"
#include "engine/export/pdf/pdf_export.h"
#include "engine/export/xlsx/xlsx_export.h"
#include "platform/platform.h"
#include "report/document_information.h"

#include <exception>

namespace pt::report {

std::string exportReport(const engine::PreparedReport& report, const std::string& output,
                         engine::ErrorSink& errors, std::time_t fileDate)
{
    try {
        if (output == "pdf")
            return engine::exportPdf(report, reportPdfSettings(fileDate));
        if (output == "xlsx")
            return engine::exportXlsx(report, kXlsxApplication);
        if (output == "html")
            return engine::exportHtml(report);
        if (output == "jpg")
            return engine::exportJpeg(report);
    } catch (const std::exception& error) {
        errors.add(error.what());
    }
    return {};
}

void writeOutputFile(const std::string& path, std::string_view bytes)
{
    if (platform::fileExists(path))
        platform::removeFile(path);
    platform::writeNewFile(path, bytes);
}

}  // namespace pt::report
