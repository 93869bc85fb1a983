#pragma once
// What every PDF the program writes says about itself: the document information and
// language of the budget application's reports, given to the engine's PDF exporter.

#include "engine/export/pdf/pdf_export.h"

#include <ctime>

namespace pt::report {

// Credit line written as the document's author.
inline constexpr const char* kPdfAuthorCredit = "TEVOL budgeting application";

// Title empty, the author credit, Subject "Report PELIND", Creator "Ulvarno", Keywords
// and Producer empty, the language id-ID; `date` is the creation and modification date.
engine::PdfSettings reportPdfSettings(std::time_t date);

}  // namespace pt::report
