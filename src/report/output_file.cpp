#include "report/output_file.h"

#include "engine/export/html/html_export.h"
#include "engine/export/jpeg/jpeg_export.h"
#include "engine/export/pdf/pdf_export.h"
#include "engine/export/xlsx/xlsx_export.h"
#include "platform/platform.h"

#include <charconv>
#include <cstdlib>
#include <exception>

namespace pt::report {

std::string exportReport(const engine::PreparedReport& report, const std::string& output,
                         engine::ErrorSink& errors, std::optional<std::time_t> date)
{
    try {
        if (output == "pdf")
            return engine::exportPdf(report, engine::reportPdfSettings(date));
        if (output == "xlsx")
            return engine::exportXlsx(report);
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

std::optional<std::time_t> sourceDateEpoch()
{
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (!text || !*text)
        return std::nullopt;
    long long seconds = 0;
    const char* end = text + std::char_traits<char>::length(text);
    const auto [stop, error] = std::from_chars(text, end, seconds);
    if (error != std::errc() || stop != end || seconds < 0)
        return std::nullopt;
    return static_cast<std::time_t>(seconds);
}

}  // namespace pt::report
