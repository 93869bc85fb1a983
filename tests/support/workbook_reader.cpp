/*
 * Reads a workbook back through an outside Python script and through LibreOffice, so tests see
 * what other programs see. readWorkbook turns the script's tab-separated lines, each led by a
 * record tag, into ReadWorkbook fields. printWithLibreOffice converts the file to PDF in the
 * scratch folder, then takes the page count from pdfinfo and the text from pdftotext.
 */
#include "support/workbook_reader.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace pt::engine::workbook_reader {

namespace {

using test::runCommand;
using test::shellQuote;

// Splits at tabs and keeps empty fields between tabs, but getline yields no empty field after a
// final tab, and an empty line gives no fields.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        out.push_back(field);
    return out;
}

}  // namespace

ReadWorkbook readWorkbook(const std::filesystem::path& file)
{
    const auto result =
        runCommand("/usr/bin/python3 " + shellQuote(PT_SOURCE_DIR "/tests/support/read_workbook.py") + " " +
                   shellQuote(file.string()));
    // A non-zero exit fails the calling test, but whatever was printed is still parsed.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    ReadWorkbook book;
    std::stringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto f = fields(line);
        if (f.empty())
            continue;
        // Lines with an unknown tag or an unexpected field count are skipped.
        if (f[0] == "cell" && f.size() >= 5)
            book.cells[f[1]] = {f[2], f[3], f.size() > 4 ? f[4] : ""};
        else if (f[0] == "border" && f.size() == 3)
            book.borders[f[1]] = f[2];
        else if (f[0] == "merge" && f.size() == 2)
            book.merges.push_back(f[1]);
        else if (f[0] == "col" && f.size() == 3)
            book.columnWidths[f[1]] = std::stod(f[2]);
        else if (f[0] == "page")
            book.page.assign(f.begin() + 1, f.end());
        else if (f[0] == "picture" && f.size() == 3)
            book.pictures.emplace_back(std::stoi(f[1]), std::stoi(f[2]));
    }
    return book;
}

Printout printWithLibreOffice(const std::filesystem::path& file, const std::filesystem::path& scratch)
{
    Printout out;
    // A private LibreOffice profile under the scratch folder keeps the conversion apart from the
    // user's own profile.
    const auto profile = scratch / "lo-profile";
    const auto converted =
        runCommand("cd " + shellQuote(scratch.string()) + " && libreoffice -env:UserInstallation=file://" +
                   profile.string() + " --headless --convert-to pdf --outdir " +
                   shellQuote(scratch.string()) + " " + shellQuote(file.string()) + " 2>&1");
    out.pdf = scratch / (file.stem().string() + ".pdf");
    EXPECT_TRUE(std::filesystem::exists(out.pdf)) << converted.output;
    const auto info = runCommand("pdfinfo " + shellQuote(out.pdf.string()));
    std::smatch match;
    if (std::regex_search(info.output, match, std::regex("Pages:\\s+(\\d+)")))
        out.pages = std::stoi(match[1]);
    out.text = runCommand("pdftotext -layout " + shellQuote(out.pdf.string()) + " -").output;
    return out;
}

}  // namespace pt::engine::workbook_reader
