/*
 * Exports reports with exportXlsx, writes the bytes into a scratch directory and inspects the
 * package with outside tools. unzip tests and extracts parts, xmllint checks each part, and
 * pugixml reads the sheet, styles and shared strings. Where it is installed, LibreOffice converts
 * the workbook to CSV. The XlsxExport fixture exports the two-page sample report before each of
 * its tests. The other tests build their own reports: texts and numbers that are not valid,
 * overlapping items, a turned label, no pages at all.
 */
#include "engine/export/xlsx/xlsx_export.h"

#include "engine/export/xlsx/sheet_items.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <limits>
#include <vector>
#include "support/missing_tool.h"

namespace pt::engine {
namespace {

namespace fs = std::filesystem;
using sheet_items::numberItem;
using sheet_items::textItem;
using test::runCommand;
using test::shellQuote;

// Two pages of a small budget list: a title, a framed header row, amounts as numbers,
// a picture (a drawing over the cells) and a draft watermark turned by 45 degrees.
PreparedReport sampleReport()
{
    PreparedReport report;
    for (int p = 0; p < 2; ++p) {
        PreparedPage page;
        // The watermark's box starts 162 px above the page and covers it. Turned by 45 degrees, it
        // is expected in the sheet's header rather than in its grid.
        PreparedItem watermark = textItem("wtrMark" + std::to_string(p + 1), {38, -162, 718, 1047}, "Draft");
        watermark.as<TextContent>().rotation = 45;
        watermark.watermark = true;
        watermark.as<TextContent>().font.size = 128;
        page.items.push_back(watermark);

        page.items.push_back(
            textItem("Title", {38, 38, 500, 30}, p == 0 ? "Laporan Anggaran 2025" : "Lanjutan"));
        PreparedItem header = textItem("Header", {38, 80, 300, 20}, "Uraian");
        // The header item is framed on all four sides, filled and bold, so it takes a style of its
        // own.
        header.frame.left = header.frame.right = header.frame.top = header.frame.bottom = true;
        header.fill = Color::rgb(0xDD, 0xEE, 0xFF);
        header.as<TextContent>().font.bold = true;
        page.items.push_back(header);
        page.items.push_back(textItem("HeaderAmount", {338, 80, 150, 20}, "Jumlah"));
        // Three rows per page, at y = 100, 120 and 140.
        for (int r = 0; r < 3; ++r) {
            double y = 100 + 20 * r;
            page.items.push_back(textItem("Name" + std::to_string(r), {38, y, 300, 20},
                                          "Belanja & pegawai <" + std::to_string(p * 3 + r) + ">"));
            // Each amount is 1234567.5 times its row number across both pages plus 1. Page 0 row 0
            // gives 1234567.5, and page 1 row 2 gives 6 × 1234567.5 = 7407405.
            double value = 1234567.5 * (p * 3 + r + 1);
            // The shown text is only "-": the cell is expected to carry the number itself.
            page.items.push_back(numberItem("Amount" + std::to_string(r), {338, y, 150, 20}, "-", value));
        }
        // A 1×1 picture at x 600, placed as a drawing over the cells.
        PreparedItem picture;
        picture.name = "Logo";
        picture.box = {600, 38, 100, 100};
        PictureContent pc;
        auto raster = std::make_shared<Raster>();
        raster->width = raster->height = 1;
        raster->rgba = {255, 0, 0, 255};
        pc.picture = rasterPicture(raster);
        picture.content = pc;
        page.items.push_back(picture);
        report.pages.push_back(std::move(page));
    }
    return report;
}

std::string unzipPart(const fs::path& file, const std::string& part)
{
    // unzip reads names as patterns: brackets must be escaped.
    std::string pattern;
    // "[Content_Types].xml" becomes "\[Content_Types\].xml".
    for (char c : part) {
        if (c == '[' || c == ']')
            pattern.push_back('\\');
        pattern.push_back(c);
    }
    auto r = runCommand("unzip -p " + shellQuote(file.string()) + " " + shellQuote(pattern));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

// Each test gets a new scratch directory and a fresh export of the sample report.
class XlsxExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = dir_.path() / "report.xlsx";
        test::writeFile(file_, exportXlsx(sampleReport()));
    }
    test::ScratchDir dir_;
    fs::path file_;
};

// unzip -t passes the package and xmllint every part of it.
void expectWellFormedPackage(const fs::path& file, const fs::path& scratch)
{
    // An ASSERT here returns from this helper only; the calling test goes on.
    auto zip = runCommand("unzip -t " + shellQuote(file.string()));
    ASSERT_EQ(zip.exitCode, 0) << zip.output;
    // Each of these eight parts must extract non-empty and pass xmllint. Each one in turn is
    // written over the same part.xml.
    for (const char* part :
         {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
          "xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/sharedStrings.xml", "docProps/app.xml"}) {
        std::string xml = unzipPart(file, part);
        ASSERT_FALSE(xml.empty()) << part;
        test::writeFile(scratch / "part.xml", xml);
        auto lint = runCommand("xmllint --noout " + shellQuote((scratch / "part.xml").string()));
        EXPECT_EQ(lint.exitCode, 0) << part << ": " << lint.output;
    }
}

TEST_F(XlsxExport, PackageAndEveryPartAreWellFormed) { expectWellFormedPackage(file_, dir_.path()); }

TEST_F(XlsxExport, ExtendedPropertiesNameTheApplicationGiven)
{
    // Without an application name, app.xml has no Application element. With "R&D <tool>", its &, <
    // and > must come out escaped.
    EXPECT_EQ(unzipPart(file_, "docProps/app.xml").find("<Application>"), std::string::npos);
    const fs::path named = dir_.path() / "named.xlsx";
    test::writeFile(named, exportXlsx(sampleReport(), "R&D <tool>"));
    EXPECT_NE(unzipPart(named, "docProps/app.xml").find("<Application>R&amp;D &lt;tool&gt;</Application>"),
              std::string::npos);
    expectWellFormedPackage(named, dir_.path());
}

// Data as a database can deliver it: bytes that are no UTF-8, characters XML cannot
// hold, numbers that are no numbers; a plain text last.
PreparedReport hostileReport()
{
    PreparedReport report;
    PreparedPage page;
    PreparedItem watermark = textItem("wtrMark1", {38, 500, 300, 40}, "Draft & <Copy>\x01");
    watermark.watermark = true;
    page.items.push_back(watermark);
    // The fifth text is built with an explicit length of 30, so its NUL byte does not end it.
    const std::string hostile[] = {
        "Belanja \xFF\xFE pegawai",          // invalid bytes
        "cut \xE2\x82",                      // a sequence cut short
        "lone \xED\xA0\x80 surrogate",       // an encoded surrogate
        "nonchar \xEF\xBF\xBE\xEF\xBF\xBF",  // U+FFFE, U+FFFF
        std::string("nul \0 bell \x07 esc \x1B del \x7F c1 \xC2\x85", 30),
        "]]> & <b> \"quoted\" 'single'",
    };
    double y = 38;
    for (std::size_t i = 0; i < std::size(hostile); ++i, y += 20)
        page.items.push_back(textItem("Text" + std::to_string(i), {38, y, 300, 20}, hostile[i]));
    // Both infinities and NaN, each with its shown text, then a finite 1234.5.
    const double values[] = {std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), 1234.5};
    const char* shown[] = {"INF", "-INF", "NAN", "1.234,50"};
    for (std::size_t i = 0; i < std::size(values); ++i, y += 20)
        page.items.push_back(numberItem("Amount" + std::to_string(i), {38, y, 150, 20}, shown[i], values[i]));
    // The font family holds a byte that is not UTF-8 and a control character.
    PreparedItem badFont = textItem("Font", {38, y, 150, 20}, "font");
    badFont.as<TextContent>().font.family =
        "Ari\xFF"
        "al\x02";
    page.items.push_back(badFont);
    page.items.push_back(textItem("Last", {38, y + 20, 300, 20}, "Jumlah akhir"));
    report.pages.push_back(page);
    return report;
}

TEST(XlsxExportHostileData, EveryPartStaysWellFormedAndNoNumberIsInfinite)
{
    const PreparedReport report = hostileReport();
    test::ScratchDir dir;
    const fs::path file = dir.path() / "hostile.xlsx";
    test::writeFile(file, exportXlsx(report));
    expectWellFormedPackage(file, dir.path());

    const std::string sheet = unzipPart(file, "xl/worksheets/sheet1.xml");
    // No cell value may begin with inf or nan in either case.
    for (const char* bad : {"inf", "nan", "INF", "NAN"})
        EXPECT_EQ(sheet.find(std::string("<v>") + bad), std::string::npos) << bad;
    EXPECT_NE(sheet.find("<v>1234.5</v>"), std::string::npos) << sheet;
    // In a header "&" starts a code: the watermark's own "&" is doubled.
    EXPECT_NE(sheet.find("&amp;CDraft &amp;&amp; &lt;Copy&gt;</oddHeader>"), std::string::npos) << sheet;

    pugi::xml_document strings;
    ASSERT_TRUE(strings.load_string(unzipPart(file, "xl/sharedStrings.xml").c_str()));
    std::vector<std::string> texts;
    for (auto si : strings.child("sst").children("si"))
        texts.push_back(si.child("t").text().get());
    // r is the three-byte sequence each bad piece becomes. "\xFF\xFE" gives two, one per byte, and
    // the cut "\xE2\x82" gives two. The encoded surrogate gives one, and each of the two
    // noncharacters gives one.
    const std::string r = "\xEF\xBF\xBD";
    // The control characters and the two-byte C1 sequence are dropped, leaving double spaces. INF,
    // -INF and NAN survive only as shared texts.
    for (const std::string& expected :
         {"Belanja " + r + r + " pegawai", "cut " + r + r, "lone " + r + " surrogate", "nonchar " + r + r,
          std::string("nul  bell  esc  del  c1 "), std::string("]]> & <b> \"quoted\" 'single'"),
          std::string("INF"), std::string("-INF"), std::string("NAN")})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
}

TEST_F(XlsxExport, SheetHoldsMergesPageBreakAndNumbers)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(unzipPart(file_, "xl/worksheets/sheet1.xml").c_str()));
    auto sheet = doc.child("worksheet");

    auto breaks = sheet.child("rowBreaks");
    ASSERT_TRUE(breaks);
    // Two pages make one row break.
    EXPECT_EQ(breaks.attribute("count").as_int(), 1);

    // Each page's title spans several grid columns, so it is a merged cell.
    int merges = 0;
    // Only merge references with a range (a colon) count.
    for (auto m : sheet.child("mergeCells").children("mergeCell"))
        merges += std::string(m.attribute("ref").value()).find(':') != std::string::npos;
    EXPECT_GE(merges, 2);

    // A numeric cell is one with a value and no t attribute: the six amounts, in sheet order.
    std::vector<double> numbers;
    for (auto row : sheet.child("sheetData").children("row"))
        for (auto c : row.children("c"))
            if (c.child("v") && !c.attribute("t"))
                numbers.push_back(c.child("v").text().as_double());
    ASSERT_EQ(numbers.size(), 6u);
    EXPECT_DOUBLE_EQ(numbers[0], 1234567.5);
    EXPECT_DOUBLE_EQ(numbers[5], 1234567.5 * 6);

    // The turned watermark cannot share the page's cells: it is printed in the header.
    EXPECT_STREQ(sheet.child("headerFooter").child("oddHeader").text().get(), "&CDraft");
}

// The paper's margins are the sheet's page margins, so the grid starts at the printable
// area; the turned watermark reaching above the page adds no rows or columns.
TEST_F(XlsxExport, GridFollowsTheUprightTextOnly)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(unzipPart(file_, "xl/worksheets/sheet1.xml").c_str()));
    auto sheet = doc.child("worksheet");
    double tallest = 0;
    int rows = 0;
    for (auto row : sheet.child("sheetData").children("row")) {
        // Row heights are in points. The limit is 31 px at 0.75 pt per px, 23.25 pt, just above
        // the 30 px title.
        tallest = std::max(tallest, row.attribute("ht").as_double());
        ++rows;
    }
    EXPECT_LE(tallest, 31 * 0.75) << "a row taller than any text item";
    // Per page: title, a gap, the header row and three rows, the last of them cut where
    // the logo's drawing ends.
    EXPECT_EQ(rows, 2 * 7);
    auto firstColumn = sheet.child("cols").child("col");
    // The first column is the 300 px name column (in widths of a 7 px digit, from the
    // margin 0.2 px left of the column), not a margin.
    EXPECT_NEAR(firstColumn.attribute("width").as_double(), 300 / 7.0, 0.05);
    // A 10 mm margin in inches: 10 / 25.4 ≈ 0.3937.
    EXPECT_NEAR(sheet.child("pageMargins").attribute("left").as_double(), 10 / 25.4, 1e-6);
}

TEST_F(XlsxExport, OpensInLibreOfficeWithTextsAndNumbers)
{
    // Without LibreOffice the test is reported through PT_MISSING instead of running.
    if (!test::haveProgram("soffice"))
        PT_MISSING() << "LibreOffice is not installed";
    fs::path profile = dir_.path() / "profile";
    // The conversion uses a profile inside the scratch directory and is cut off after 180 s. The
    // CSV is named after the workbook, report.csv.
    auto r = runCommand(
        "cd " + shellQuote(dir_.path().string()) + " && timeout 180 soffice -env:UserInstallation=file://" +
        profile.string() +
        " --headless --convert-to csv:\"Text - txt - csv (StarCalc)\":44,34,76,1,,0,false,true,false,false "
        "--outdir " +
        shellQuote(dir_.path().string()) + " " + shellQuote(file_.string()));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string csv = test::readFile(dir_.path() / "report.csv");
    std::vector<std::string> expected = {"Laporan Anggaran 2025", "Uraian",    "Jumlah",
                                         "Belanja & pegawai <0>", "1234567.5", "Lanjutan",
                                         "Belanja & pegawai <5>", "7407405"};
    size_t at = 0;
    // Each text is searched from the end of the one before, so the texts must appear in this
    // order. "1234567.5" must follow "Belanja & pegawai <0>", and 7407405 is the sixth amount.
    for (const auto& text : expected) {
        size_t found = csv.find(text, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << text << "\n" << csv;
        at = found + text.size();
    }
}

// LibreOffice dropped every text after a broken one; now it reads them all.
TEST(XlsxExportHostileData, LibreOfficeReadsEveryText)
{
    if (!test::haveProgram("soffice"))
        PT_MISSING() << "LibreOffice is not installed";
    test::ScratchDir dir;
    const fs::path file = dir.path() / "hostile.xlsx";
    test::writeFile(file, exportXlsx(hostileReport()));
    auto r = runCommand(
        "cd " + shellQuote(dir.path().string()) + " && timeout 180 soffice -env:UserInstallation=file://" +
        (dir.path() / "profile").string() +
        " --headless --convert-to csv:\"Text - txt - csv (StarCalc)\":44,34,76,1,,0,false,true,false,false "
        "--outdir " +
        shellQuote(dir.path().string()) + " " + shellQuote(file.string()));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string csv = test::readFile(dir.path() / "hostile.csv");
    const std::string replacement = "\xEF\xBF\xBD";
    // The first text after the invalid bytes, the shown forms of the infinite and NaN amounts, the
    // finite amount and the last text must all appear in the CSV.
    for (const std::string& text : {"Belanja " + replacement + replacement + " pegawai", std::string("INF"),
                                    std::string("NAN"), std::string("1234.5"), std::string("Jumlah akhir")})
        EXPECT_NE(csv.find(text), std::string::npos) << text << "\n" << csv;
}

// A box drawn behind the texts (a frame around a block) and texts laid over each other
// must not cost any text its cell.
TEST(XlsxExportOverlap, NoTextIsLostUnderABoxOrAnotherText)
{
    PreparedReport report;
    report.pages.emplace_back();
    auto& items = report.pages[0].items;
    // An empty text with a four-sided frame, spanning the block behind the other items.
    PreparedItem box = textItem("Box", {40, 40, 400, 100}, "");
    box.frame.left = box.frame.top = box.frame.right = box.frame.bottom = true;
    items.push_back(box);
    items.push_back(textItem("Left", {40, 40, 200, 20}, "Kepala Dinas"));
    items.push_back(textItem("Right", {240, 40, 200, 20}, "Sekretaris"));
    items.push_back(textItem("Over", {40, 40, 200, 20}, "Dr. Siti"));  // exactly over Left
    items.push_back(numberItem("Amount", {240, 60, 200, 20}, "1.500,00", 1500));
    items.push_back(textItem("Note", {240, 60, 200, 20}, "lunas"));  // over the number

    test::ScratchDir dir;
    const fs::path file = dir.path() / "overlap.xlsx";
    test::writeFile(file, exportXlsx(report));
    const std::string strings = unzipPart(file, "xl/sharedStrings.xml");
    for (const char* text : {"Kepala Dinas", "Sekretaris", "Dr. Siti", "lunas"})
        EXPECT_NE(strings.find(text), std::string::npos) << text << "\n" << strings;
    // The note shares the amount's box. Its text joins the amount's cell after a newline instead
    // of replacing it.
    EXPECT_NE(strings.find("1.500,00\nlunas"), std::string::npos) << "the note joins the amount's cell";
    // The box keeps the cells no text took: its frame still shows round the block.
    const std::string sheet = unzipPart(file, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<c r=\"B4\""), std::string::npos) << sheet;
}

TEST(XlsxExportTurned, TurnedTextThatIsNoWatermarkGetsATurnedCell)
{
    PreparedReport report;
    PreparedPage page;
    // Turned by 90 degrees but not a watermark: no header is expected, and the text must stay in a
    // cell.
    PreparedItem label = textItem("Vertical", {38, 38, 30, 120}, "Kolom");
    label.as<TextContent>().rotation = 90;
    page.items.push_back(label);
    report.pages.push_back(page);

    test::ScratchDir dir;
    auto file = dir.path() / "turned.xlsx";
    test::writeFile(file, exportXlsx(report));
    pugi::xml_document sheet, styles;
    ASSERT_TRUE(sheet.load_string(unzipPart(file, "xl/worksheets/sheet1.xml").c_str()));
    ASSERT_TRUE(styles.load_string(unzipPart(file, "xl/styles.xml").c_str()));
    EXPECT_FALSE(sheet.child("worksheet").child("headerFooter"));
    auto cell = sheet.child("worksheet").child("sheetData").child("row").child("c");
    ASSERT_TRUE(cell.attribute("t"));  // the text is in the cell
    int index = cell.attribute("s").as_int();
    // The cell's s attribute indexes cellXfs from 0, so the walk takes s steps from the first xf.
    auto format = styles.child("styleSheet").child("cellXfs").first_child();
    for (int i = 0; i < index; ++i)
        format = format.next_sibling();
    EXPECT_EQ(format.child("alignment").attribute("textRotation").as_int(), 90);
}

TEST(XlsxExportEmpty, ReportWithoutPagesIsAnEmptyWorkbook)
{
    test::ScratchDir dir;
    auto file = dir.path() / "empty.xlsx";
    test::writeFile(file, exportXlsx(PreparedReport{}));
    EXPECT_EQ(runCommand("unzip -t " + shellQuote(file.string())).exitCode, 0);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(unzipPart(file, "xl/worksheets/sheet1.xml").c_str()));
    // An empty report still writes sheet1.xml, and its sheetData has no rows.
    EXPECT_FALSE(doc.child("worksheet").child("sheetData").first_child());
}

TEST(XlsxExportEmpty, SameReportGivesSameBytes)
{
    // Two exports of the same report must be byte-for-byte equal.
    EXPECT_EQ(exportXlsx(sampleReport()), exportXlsx(sampleReport()));
}

}  // namespace
}  // namespace pt::engine
