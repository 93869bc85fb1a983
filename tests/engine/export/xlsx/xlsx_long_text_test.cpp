// Texts beyond a cell's 32,767 characters, read back by a real spreadsheet program: no
// cell holds more, and the pieces on the row give the whole text.

#include "engine/export/xlsx/xlsx_export.h"

#include "engine/export/xlsx/sheet_items.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace pt::engine {
namespace {

namespace fs = std::filesystem;
using sheet_items::textItem;

// `count` characters of `unit`, with the row's name at the start and a mark at the end
// so that a lost or reordered piece shows.
std::string longText(const std::string& name, const std::string& unit, std::size_t count)
{
    std::string text = name + ":";
    for (std::size_t i = 0; i < count; ++i)
        text += unit;
    return text + ":akhir";
}

// Reads the first sheet through LibreOffice as UTF-8 CSV; per row, the longest cell's character count and the
// row's cells from column B on, joined without separator.
std::vector<std::pair<std::size_t, std::string>> rowsAsRead(const fs::path& workbook, const fs::path& scratch)
{
    const auto convert = test::runCommand(
        "cd " + test::shellQuote(scratch.string()) + " && soffice -env:UserInstallation=file://" +
        scratch.string() +
        "/profile --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " +
        test::shellQuote(scratch.string()) + " " + test::shellQuote(workbook.string()) + " 2>&1");
    EXPECT_EQ(convert.exitCode, 0) << convert.output;
    fs::path csv = workbook;
    csv.replace_extension(".csv");
    csv = scratch / csv.filename();
    const auto read = test::runCommand(
        "/usr/bin/python3 -c 'import csv, sys\n"
        "for row in csv.reader(open(sys.argv[1], encoding=\"utf-8\", newline=\"\")):\n"
        "    longest = max((len(c.encode(\"utf-16-le\")) // 2 for c in row), default=0)\n"
        "    print(longest, repr(\"\".join(row[1:])))' " +
        test::shellQuote(csv.string()));
    EXPECT_EQ(read.exitCode, 0) << read.output;
    std::vector<std::pair<std::size_t, std::string>> rows;
    std::istringstream lines(read.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t blank = line.find(' ');
        rows.emplace_back(std::stoul(line.substr(0, blank)), line.substr(blank + 1));
    }
    return rows;
}

// Python's repr of a text of letters, digits, ":" and the characters below.
std::string pythonRepr(const std::string& text) { return "'" + text + "'"; }

TEST(XlsxLongText, NoCellHoldsMoreThanTheLimitAndEveryCharacterStays)
{
    const std::string ascii = longText("satu", "0123456789", 10000);        // 100,010 characters
    const std::string greek = longText("dua", "\xCE\xA9", 40000);           // Omega: 40,009
    const std::string emoji = longText("tiga", "\xF0\x9F\x93\x84", 20000);  // 40,010 units
    // Joined texts of overlapping items; each paragraph stays below the 16,384 characters
    // at which LibreOffice breaks a paragraph of a multi-line cell by itself.
    const std::string joinedA = longText("empat", "a", 12000);
    const std::string joinedB = longText("lima", "b", 12000);
    const std::string joinedC = longText("enam", "c", 12000);
    PreparedReport report;
    PreparedPage page;
    const std::string names[] = {"satu", "dua", "tiga", "empat"};
    const std::string* texts[] = {&ascii, &greek, &emoji, &joinedA};
    for (int r = 0; r < 4; ++r) {
        const double y = 38 + 20 * r;
        page.items.push_back(textItem("Name", {38, y, 300, 20}, names[r]));
        page.items.push_back(textItem("Text", {338, y, 150, 20}, *texts[r]));
    }
    // Over the fourth row's text: joined with it in one cell, beyond the limit together.
    page.items.push_back(textItem("Over", {338, 98, 150, 20}, joinedB));
    page.items.push_back(textItem("Over", {338, 98, 150, 20}, joinedC));
    report.pages.push_back(page);

    test::ScratchDir dir;
    const fs::path file = dir.path() / "long.xlsx";
    test::writeFile(file, exportXlsx(report));
    const auto zip = test::runCommand("unzip -t " + test::shellQuote(file.string()));
    ASSERT_EQ(zip.exitCode, 0) << zip.output;

    const auto rows = rowsAsRead(file, dir.path());
    ASSERT_EQ(rows.size(), 4u);
    const std::string expected[] = {ascii, greek, emoji, joinedA + "\\n" + joinedB + "\\n" + joinedC};
    for (std::size_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(names[r]);
        EXPECT_LE(rows[r].first, 32767u);
        EXPECT_GT(rows[r].first, 30000u);
        EXPECT_TRUE(rows[r].second == pythonRepr(expected[r]))
            << rows[r].second.size() << " bytes read, " << pythonRepr(expected[r]).size() << " expected";
    }
}

}  // namespace
}  // namespace pt::engine
