// Whole documents checked with the real tools: qpdf for structure, pdffonts for the
// embedded subsets, pikepdf for the PDF/A-2a catalog entries, and byte comparison for
// reproducibility.

#include "engine/export/pdf/pdf_export.h"
#include "engine/graphics/picture.h"
#include "document_settings.h"
#include "pdf_tools.h"
#include "report_builder.h"
#include "sample_reports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include "support/missing_tool.h"

using namespace pt::engine;
using namespace pt::engine::testing;

namespace {

// A fixed export time makes the date fields predictable and lets repeated exports be compared byte
// for byte.
constexpr std::time_t kDate = 1718000000;  // 2024-06-10 06:13:20 UTC

// Runs check_pdfa.py under python3 and splits each output line at its first '=' into key and
// value, so a value may itself contain '='. Lines without '=' are skipped, and a repeated key
// keeps its last value.
std::map<std::string, std::string> pdfaFacts(const std::filesystem::path& pdf)
{
    auto r = runTool("/usr/bin/python3 " +
                     quote(std::filesystem::path(PT_SOURCE_DIR) / "tests/engine/export/pdf/check_pdfa.py") +
                     " " + quote(pdf));
    // EXPECT rather than ASSERT: whatever the script printed before failing is still parsed and
    // reported.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Tests read this map with operator[], which yields "" for an absent key. An expectation of ""
    // therefore cannot tell a missing entry from an empty one.
    std::map<std::string, std::string> facts;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos)
            facts[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return facts;
}

class PdfDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test here exports text in both faces, so each is stopped through PT_MISSING before
        // any export when either face cannot be found.
        if (!findFace("Liberation Sans") || !findFace("DejaVu Sans"))
            PT_MISSING() << "Liberation Sans and DejaVu Sans are needed";
    }

    // Extends budgetReport's first page with a Cyrillic line in a second face, a 2x2 raster
    // picture with alt text and a six-bar barcode. One export then exercises three font subsets,
    // an image with a soft mask and two kinds of figure.
    static PreparedReport mixedReport()
    {
        PreparedReport report = budgetReport(2, true);
        auto dejavu = findFace("DejaVu Sans");
        auto& page = report.pages[0];
        page.items.push_back(textItem("Cyrillic", {38, 1030, 700, 20}, "Отчёт: Привет, мир", dejavu, 10));
        PreparedItem picture;
        picture.name = "Logo";
        picture.box = {600, 30, 60, 40};
        PictureContent pc;
        auto raster = std::make_shared<Raster>();
        raster->width = 2;
        raster->height = 2;
        // Sixteen bytes: four RGBA pixels, row by row, matching the 2x2 size above.
        raster->rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0};
        pc.picture = rasterPicture(raster);
        pc.placement = picture.box;
        // This alt text, and the barcode's data below, are what CarriesThePdfA2aEssentials expects
        // in struct.figure_alts.
        pc.altText = "Logo Pemerintah Daerah";
        picture.content = pc;
        page.items.push_back(picture);
        PreparedItem barcode;
        barcode.name = "Barcode1";
        barcode.box = {680, 30, 60, 40};
        BarcodeContent bc;
        for (int i = 0; i < 6; ++i)
            bc.bars.push_back({682.0 + i * 8, 32, 4, 30});
        // The exporter turns this into the figure's alt text "Barcode: 123456", as checked in the
        // PDF/A test.
        bc.data = "123456";
        barcode.content = bc;
        page.items.push_back(barcode);
        return report;
    }
};

TEST_F(PdfDocument, PassesQpdfCheckAndDeclaresVersion17)
{
    if (!haveTool("qpdf"))
        PT_MISSING() << "qpdf missing";
    std::string bytes = exportPdf(mixedReport(), documentSettings(kDate));
    // The header must be exactly "%PDF-1.7" and a newline. The binary comment then starts at byte
    // 9 with '%', which is why the check below begins at byte 10.
    ASSERT_EQ(bytes.substr(0, 9), "%PDF-1.7\n");
    // The binary comment: four bytes above 127 on the second line.
    for (int i = 10; i < 14; ++i)
        EXPECT_GT(static_cast<unsigned char>(bytes[i]), 127);
    auto path = writeFile("qpdf-check.pdf", bytes);
    auto r = runTool("qpdf --check " + quote(path));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("No syntax or stream encoding errors found"), std::string::npos) << r.output;
    // qpdf can exit 0 and still print warnings, so any WARNING fails the test on its own.
    EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
    // PDF/A forbids encryption and JavaScript, so neither key may appear anywhere in the bytes.
    EXPECT_EQ(bytes.find("/Encrypt"), std::string::npos);
    EXPECT_EQ(bytes.find("/JavaScript"), std::string::npos);
}

TEST_F(PdfDocument, EveryFontIsAnEmbeddedSubsetWithUnicodeMap)
{
    if (!haveTool("pdffonts"))
        PT_MISSING() << "pdffonts missing";
    auto path = writeFile("fonts.pdf", exportPdf(mixedReport(), documentSettings(kDate)));
    auto r = runTool("pdffonts " + quote(path));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream lines(r.output);
    std::string line;
    // pdffonts prints two header lines before one line per font.
    std::getline(lines, line);  // heading
    std::getline(lines, line);  // rule
    int fonts = 0;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        ++fonts;
        std::istringstream fields(line);
        std::string fontName, type, subtype, encoding, emb, sub, uni;
        // Reads the first seven whitespace-separated columns. The type "CID TrueType" is two
        // tokens, which is why it fills both type and subtype. This relies on font names
        // containing no spaces.
        fields >> fontName >> type >> subtype >> encoding >> emb >> sub >> uni;
        EXPECT_EQ(type + " " + subtype, "CID TrueType") << line;
        EXPECT_EQ(encoding, "Identity-H") << line;
        EXPECT_EQ(emb, "yes") << line;
        EXPECT_EQ(sub, "yes") << line;
        EXPECT_EQ(uni, "yes") << line;
        // A subset font's name is a six-letter tag and '+' before the base name, so the seventh
        // character must be '+'.
        EXPECT_EQ(fontName[6], '+') << line;
    }
    // Liberation Sans regular and bold, and DejaVu Sans.
    EXPECT_EQ(fonts, 3) << r.output;
}

TEST_F(PdfDocument, CarriesThePdfA2aEssentials)
{
    // The fact script needs the pikepdf module; without it the test stops before exporting.
    if (runTool("/usr/bin/python3 -c 'import pikepdf'").exitCode != 0)
        PT_MISSING() << "python3-pikepdf missing";
    auto path = writeFile("pdfa.pdf", exportPdf(mixedReport(), documentSettings(kDate)));
    auto f = pdfaFacts(path);

    EXPECT_EQ(f["xmp.pdfaid:part"], "2");
    EXPECT_EQ(f["xmp.pdfaid:conformance"], "A");
    // An empty expectation also passes when the script printed no such key, as operator[] gives
    // "".
    EXPECT_EQ(f["xmp.dc:title"], "");
    EXPECT_EQ(f["xmp.dc:creator"], "Budget Office");
    EXPECT_EQ(f["xmp.dc:description"], "Quarterly budget");
    EXPECT_EQ(f["xmp.xmp:CreatorTool"], "Report designer");
    EXPECT_EQ(f["xmp.pdf:Producer"], "");
    EXPECT_EQ(f["xmp.pdf:Keywords"], "");
    EXPECT_EQ(f["xmp.xmp:CreateDate"], "2024-06-10T06:13:20+00:00");
    // The script prints "None" when the metadata stream has no filter; PDF/A wants the XMP
    // readable without decoding.
    EXPECT_EQ(f["metadata.filter"], "None") << "metadata must stay readable";

    EXPECT_EQ(f["info.Title"], "");
    EXPECT_EQ(f["info.Author"], "Budget Office");
    EXPECT_EQ(f["info.Subject"], "Quarterly budget");
    EXPECT_EQ(f["info.Creator"], "Report designer");
    EXPECT_EQ(f["info.Keywords"], "");
    EXPECT_EQ(f["info.Producer"], "");
    EXPECT_EQ(f["info.CreationDate"], "D:20240610061320+00'00'");

    // Exactly one output intent, whose embedded profile has three components and the
    // four-character colour space field "RGB " with its trailing space.
    EXPECT_EQ(f["intents.count"], "1");
    EXPECT_EQ(f["intent.S"], "/GTS_PDFA1");
    EXPECT_EQ(f["intent.condition"], "sRGB IEC61966-2.1");
    EXPECT_EQ(f["intent.profile.N"], "3");
    EXPECT_EQ(f["intent.profile.colorspace"], "RGB ");

    EXPECT_EQ(f["markinfo.marked"], "True");
    EXPECT_EQ(f["lang"], "id-ID");
    EXPECT_EQ(f["encrypted"], "False");
    EXPECT_EQ(f["javascript"], "False");
    EXPECT_EQ(f["trailer.id"], "True");
    EXPECT_EQ(f["pages.with_group"], "0");

    // One structure part per page under a single /Document root, each bound to its page index,
    // with a parent tree that agrees with the marked content.
    EXPECT_EQ(f["struct.root"], "/Document");
    EXPECT_EQ(f["struct.parts"], "2");
    EXPECT_EQ(f["struct.part0.page"], "0");
    EXPECT_EQ(f["struct.part1.page"], "1");
    EXPECT_EQ(f["struct.parenttree_consistent"], "True");
    // Page 1: title, head, 40 rows of three texts, footer, the Cyrillic line = 124 texts;
    // page 2: 123. The watermark is an artifact, not a paragraph.
    EXPECT_EQ(f["struct.role.P"], "247");
    // Two figures: the raster picture and the barcode, each with alt text.
    EXPECT_EQ(f["struct.role.Figure"], "2");
    EXPECT_EQ(f["struct.figures_without_alt"], "0");
    EXPECT_EQ(f["struct.figure_alts"], "Logo Pemerintah Daerah|Barcode: 123456");
    // Marked-content IDs count per page, so the second page's part starts again from 0.
    EXPECT_EQ(f["struct.part1.mcids"].substr(0, 6), "0,1,2,");
}

TEST_F(PdfDocument, SameInputAndDateGiveIdenticalBytes)
{
    PreparedReport report = mixedReport();
    std::string first = exportPdf(report, documentSettings(kDate));
    // The second export starts from a freshly built report, so equality cannot come from reusing
    // the same PreparedReport object.
    std::string second = exportPdf(mixedReport(), documentSettings(kDate));
    EXPECT_TRUE(first == second) << "two exports of the same report differ";

    // Another date changes the dates and nothing else, the document ID included.
    std::string otherDate = exportPdf(report, documentSettings(kDate + 3600));
    EXPECT_NE(first, otherDate);
    // Replaces every occurrence, resuming the search after the inserted text, so a replacement
    // that contains `from` is not matched again.
    auto replaceAll = [](std::string text, const std::string& from, const std::string& to) {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    // Takes the last "/ID [" in the file up to the character before its ']'. The result includes
    // the "/ID [" prefix and both identifier strings.
    auto idOf = [](const std::string& pdf) {
        auto at = pdf.rfind("/ID [");
        return pdf.substr(at, pdf.find(']', at) - at);
    };
    // The document ID must not depend on the date: an export an hour later keeps it.
    EXPECT_EQ(idOf(otherDate), idOf(first));

    PreparedReport changed = mixedReport();
    changed.pages[0].items.push_back(
        textItem("Extra", {38, 1060, 200, 20}, "Tambahan", findFace("Liberation Sans"), 9));
    std::string other = exportPdf(changed, documentSettings(kDate));
    // Adding one text item must change the ID, so the ID is derived from content rather than being
    // constant.
    EXPECT_NE(idOf(first), idOf(other)) << "the document ID must follow the content";

    // The information dictionary sits in a compressed object stream: compare the files
    // with every object written out plainly (qpdf keeps the objects' content as it is).
    if (!haveTool("qpdf"))
        PT_MISSING() << "qpdf missing";
    // Rewrites a file through qpdf in QDF mode with object streams disabled, so the compressed
    // information dictionary becomes plain text. --static-id keeps qpdf's own output free of a
    // varying ID, and the whole result is read back.
    auto expanded = [](const std::string& name, const std::string& pdf) {
        auto in = writeFile(name + ".pdf", pdf);
        auto out = outputPath(name + "-plain.pdf");
        auto r = runTool("qpdf --qdf --object-streams=disable --static-id " + quote(in) + " " + quote(out));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::ifstream file(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    std::string plainFirst = expanded("dates-first", first);
    // The hour-later export's dates, in both the PDF date and XMP notations, are rewritten to the
    // first export's. If only the dates differ, the two expanded files then match exactly.
    std::string normalised =
        replaceAll(replaceAll(expanded("dates-other", otherDate), "D:20240610071320", "D:20240610061320"),
                   "2024-06-10T07:13:20", "2024-06-10T06:13:20");
    // Guards against a vacuous pass: if the date text were absent from the expanded file, the
    // replacements above would do nothing.
    EXPECT_NE(plainFirst.find("D:20240610061320"), std::string::npos);
    EXPECT_TRUE(normalised == plainFirst) << "only the dates may differ";
}

// An empty PreparedReport still yields a valid file with one page.
TEST_F(PdfDocument, ReportWithoutPagesIsOneBlankA4Page)
{
    if (!haveTool("qpdf") || !haveTool("pdfinfo"))
        PT_MISSING() << "qpdf or pdfinfo missing";
    auto path = writeFile("empty.pdf", exportPdf(PreparedReport{}, documentSettings(kDate)));
    auto check = runTool("qpdf --check " + quote(path));
    EXPECT_EQ(check.exitCode, 0) << check.output;
    auto info = runTool("pdfinfo " + quote(path));
    EXPECT_EQ(info.exitCode, 0) << info.output;
    // The match depends on pdfinfo's exact label padding.
    EXPECT_NE(info.output.find("Pages:           1"), std::string::npos) << info.output;
    // 595.276 x 841.89 pt is 210 x 297 mm at 72/25.4 points per millimetre.
    EXPECT_NE(info.output.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos)
        << info.output;
}

TEST_F(PdfDocument, PageSizeFollowsEachPage)
{
    if (!haveTool("pdfinfo"))
        PT_MISSING() << "pdfinfo missing";
    // A default page, a landscape 297 x 210 mm page and a 215.9 x 330.2 mm page, which in points
    // is 8.5 x 13 inches times 72, that is 612 x 936.
    PreparedReport report;
    PreparedPage a4;
    PreparedPage landscape;
    landscape.paperWidth = 297;
    landscape.paperHeight = 210;
    landscape.landscape = true;
    PreparedPage folio;
    folio.paperWidth = 215.9;
    folio.paperHeight = 330.2;
    report.pages = {a4, landscape, folio};
    auto path = writeFile("sizes.pdf", exportPdf(report, documentSettings(kDate)));
    auto info = runTool("pdfinfo -f 1 -l 3 " + quote(path));
    // Prefix matches leave the last printed digits free, so the check does not depend on pdfinfo's
    // rounding.
    EXPECT_NE(info.output.find("Page    1 size:  595.27"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Page    2 size:  841.8"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Page    3 size:  612 x 936"), std::string::npos) << info.output;
}

TEST_F(PdfDocument, PicturesBecomeImagesWithJpegPassThroughAndAlphaMask)
{
    if (!haveTool("pdfimages"))
        PT_MISSING() << "pdfimages missing";
    PreparedReport report;
    PreparedPage page;
    auto raster = std::make_shared<Raster>();
    raster->width = 3;
    raster->height = 1;
    raster->rgba = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255};
    const auto shared = rasterPicture(raster);
    for (int i = 0; i < 3; ++i) {  // the same picture on three places is stored once
        PreparedItem item;
        item.name = "Pic" + std::to_string(i);
        item.box = {100.0 + i * 100, 100, 90, 30};
        PictureContent pc;
        pc.picture = shared;
        pc.placement = item.box;
        item.content = pc;
        page.items.push_back(item);
    }
    PreparedItem photo;
    photo.name = "Photo";
    photo.box = {100, 200, 64, 32};
    PictureContent jpeg;
    const std::string jpegBytes = solidJpeg(16, 8, Color::rgb(0, 128, 255));
    jpeg.picture = openPicture(jpegBytes);
    jpeg.placement = photo.box;
    photo.content = jpeg;
    page.items.push_back(photo);
    report.pages.push_back(page);

    std::string bytes = exportPdf(report, documentSettings(kDate));
    // The JPEG appears in the output byte for byte; the file is embedded for DCT decoding, not
    // decoded and re-encoded.
    EXPECT_NE(bytes.find(jpegBytes), std::string::npos) << "JPEG bytes must pass through unchanged";
    auto path = writeFile("images.pdf", bytes);
    auto r = runTool("pdfimages -list " + quote(path));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream lines(r.output);
    std::string line;
    // Skips pdfimages' two header lines.
    std::getline(lines, line);
    std::getline(lines, line);
    std::vector<std::string> rows;
    while (std::getline(lines, line))
        rows.push_back(line);
    // Three draws of the raster (image + smask each) and one JPEG, all over two objects.
    ASSERT_EQ(rows.size(), 7u) << r.output;
    // Returns the token at the zero-based index. For pdfimages -list, index 2 is type, 3 width, 5
    // color, 8 enc and 10 object number. If the row is shorter, the last token read is returned.
    auto field = [](const std::string& row, int index) {
        std::istringstream s(row);
        std::string v;
        for (int i = 0; i <= index; ++i)
            s >> v;
        return v;
    };
    EXPECT_EQ(field(rows[0], 2), "image");
    EXPECT_EQ(field(rows[0], 3), "3");
    EXPECT_EQ(field(rows[0], 5), "rgb");
    EXPECT_EQ(field(rows[1], 2), "smask");
    // The first and second draws report the same object number, so the shared raster was written
    // once.
    EXPECT_EQ(field(rows[0], 10), field(rows[2], 10)) << "the repeated picture must share one object";
    // The last row is the JPEG, still tagged with jpeg encoding.
    EXPECT_EQ(field(rows[6], 2), "image");
    EXPECT_EQ(field(rows[6], 8), "jpeg");
}

TEST_F(PdfDocument, FontsAreSubsetNotEmbeddedWhole)
{
    auto dejavu = findFace("DejaVu Sans");
    PreparedReport report;
    PreparedPage page;
    page.items.push_back(textItem("Short", {50, 50, 300, 24}, "Halo dunia", dejavu, 12));
    report.pages.push_back(page);
    std::string bytes = exportPdf(report, documentSettings(kDate));
    // The face's file is over 200000 bytes, so an output under 30000 bytes cannot hold the whole
    // font program.
    auto fontFile = std::filesystem::file_size(dejavu->file);
    ASSERT_GT(fontFile, 200000u);
    // The ICC profile, metadata and structure take a few kilobytes; the font program of
    // eight glyphs only a few more.
    EXPECT_LT(bytes.size(), 30000u) << "font file " << fontFile << " bytes";
}

}  // namespace
