#pragma once
// Document information for exporter tests: every field the exporter writes, filled.

#include "engine/export/pdf/pdf_export.h"

#include <ctime>

namespace pt::engine::testing {

inline PdfSettings documentSettings(std::time_t date)
{
    PdfSettings settings;
    settings.author = "Budget Office";
    settings.subject = "Quarterly budget";
    settings.creator = "Report designer";
    settings.language = "id-ID";
    settings.date = date;
    return settings;
}

}  // namespace pt::engine::testing
