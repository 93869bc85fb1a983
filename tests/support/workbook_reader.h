#pragma once
// A workbook as a spreadsheet library (openpyxl) reads it, and as LibreOffice prints it.

#include "support/process.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pt::engine::workbook_reader {

struct ReadCell {
    std::string type;  // "n" number, "d" date, "s" text
    std::string value;
    std::string format;
};

struct ReadWorkbook {
    std::map<std::string, ReadCell> cells;       // by reference, "A1"
    std::map<std::string, std::string> borders;  // reference -> sides drawn, "ltrb"
    std::vector<std::string> merges;             // "A1:C1"
    std::map<std::string, double> columnWidths;  // by letter
    std::vector<std::string> page;               // size, width, height, orientation, scale, margins
    std::vector<std::pair<int, int>> pictures;   // anchor column and row, from 0
};

// Fails the calling test when the library cannot read the file.
ReadWorkbook readWorkbook(const std::filesystem::path& file);

// The PDF LibreOffice prints of the workbook (under `scratch`) and its page count.
struct Printout {
    std::filesystem::path pdf;
    int pages = 0;
    std::string text;  // pdftotext of the printout, its layout kept
};
Printout printWithLibreOffice(const std::filesystem::path& file, const std::filesystem::path& scratch);

}  // namespace pt::engine::workbook_reader
