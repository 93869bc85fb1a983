#pragma once
// What the files the program writes say about themselves: the PDF's document
// information and language, and the program an XLSX package names, given to the
// engine's exporters.

#include "engine/export/pdf/pdf_export.h"

#include <ctime>

namespace pt::report {

// The program named in an XLSX package's extended properties.
inline constexpr const char* kXlsxApplication = "printtevol";

// Credit line written as the document's author.
inline constexpr const char* kPdfAuthorCredit = "TEVOL budgeting application";

// Title empty, the author credit, Subject "Report PELIND", Creator "Ulvarno", Keywords
// and Producer empty, the language id-ID; `date` is the creation and modification date.
engine::PdfSettings reportPdfSettings(std::time_t date);

}  // namespace pt::report
