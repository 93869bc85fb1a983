// Text as readers get it back: pdftotext must return the characters the layout shaped,
// in reading order and at the places the layout put them.

#include "engine/export/pdf/pdf_export.h"
#include "document_settings.h"
#include "pdf_tools.h"
#include "report_builder.h"
#include "sample_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <regex>
#include "support/missing_tool.h"

using namespace pt::engine;
using namespace pt::engine::testing;

namespace {

// Fixed time value handed to documentSettings for every export in this file.
constexpr std::time_t kDate = 1718000000;

// SetUp requires pdftotext and three faces: Liberation Sans regular and bold, and DejaVu Sans.
// Without any of them, the test is marked as missing a tool.
class PdfText : public ::testing::Test {
protected:
    std::shared_ptr<const FaceRef> sans, sansBold, dejavu;

    void SetUp() override
    {
        if (!haveTool("pdftotext"))
            PT_MISSING() << "pdftotext missing";
        sans = findFace("Liberation Sans");
        sansBold = findFace("Liberation Sans", true);
        dejavu = findFace("DejaVu Sans");
        if (!sans || !sansBold || !dejavu)
            PT_MISSING() << "Liberation Sans and DejaVu Sans are needed";
    }

    // Writes the PDF, runs pdftotext with the given options, UTF-8 output and stdout as the
    // target, and returns what it printed. A nonzero exit is recorded, but the output is still
    // returned. No rule check is made here.
    static std::string extract(const PreparedReport& report, const std::string& file,
                               const std::string& options)
    {
        auto path = writeFile(file, exportPdf(report, documentSettings(kDate)));
        auto r = runTool("pdftotext " + options + " -enc UTF-8 " + quote(path) + " -");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }
};

TEST_F(PdfText, UnicodeTextCopiesOutInReadingOrder)
{
    // The lines cover accented Latin with typographic punctuation, bold text, Cyrillic and Greek
    // set in DejaVu Sans, and the letter sequences fi and ffi.
    const std::vector<std::pair<std::string, std::shared_ptr<const FaceRef>*>> lines = {
        {"Laporan Realisasi Anggaran Tahun 2024", &sansBold},
        {"Belanja Pegawai: Rp. 1.234.567,89", &sans},
        {"Keterangan: café naïve, Ibukota Nusantara – 100% «selesai»", &sans},
        {"Отчёт о расходах: Привет, мир", &dejavu},
        {"Ελληνικά: Καλημέρα κόσμε", &dejavu},
        {"Pembayaran efisien untuk kantor official", &dejavu},
    };
    PreparedReport report;
    PreparedPage page;
    double y = 60;
    // Items start at y 60 and are spaced 30 apart, each 24 high, so no two lines overlap.
    for (const auto& [text, face] : lines) {
        page.items.push_back(
            textItem("Memo" + std::to_string(page.items.size()), {50, y, 700, 24}, text, *face, 11));
        y += 30;
    }
    report.pages.push_back(page);
    std::string out = extract(report, "unicode.pdf", "-layout");

    // Each search starts after the previous match, so the test checks order as well as presence.
    // When a line is missing, `at` stays put and the remaining lines are still searched.
    std::size_t at = 0;
    for (const auto& [text, face] : lines) {
        std::size_t found = out.find(text, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << text << "\n" << out;
        if (found != std::string::npos)
            at = found + text.size();
    }
}

TEST_F(PdfText, GlyphsSharingAFontKeepTheirOwnText)
{
    // "e" + combining acute shapes to the same glyph as the precomposed "é"; the second
    // occurrence with different characters must still copy out as written.
    const std::string composed = "Kafe café";
    const std::string decomposed = "Kafe cafe\xCC\x81 lama";
    PreparedReport report;
    PreparedPage page;
    page.items.push_back(textItem("A", {50, 60, 500, 24}, composed, dejavu, 11));
    page.items.push_back(textItem("B", {50, 100, 500, 24}, decomposed, dejavu, 11));
    report.pages.push_back(page);
    // -raw keeps the text in content-stream order, so the two items come out as separate lines to
    // search.
    std::string out = extract(report, "clusters.pdf", "-raw");
    EXPECT_NE(out.find(composed), std::string::npos) << out;
    EXPECT_NE(out.find(decomposed), std::string::npos) << out;
}

TEST_F(PdfText, RunsSwitchingFacesEachKeepTheirOwnFont)
{
    // Faces alternate run by run, page after page, each item holding its own copy of the
    // face: every line must copy out in the font it was shaped with.
    const std::shared_ptr<const FaceRef>* faces[] = {&sans, &dejavu, &sansBold, &sans, &sansBold, &dejavu};
    PreparedReport report;
    std::vector<std::string> written;
    for (int p = 0; p < 3; ++p) {
        PreparedPage page;
        for (int i = 0; i < 12; ++i) {
            const auto face = std::make_shared<const FaceRef>(**faces[(p + i) % std::size(faces)]);
            written.push_back("Baris " + std::to_string(p * 12 + i) + " wxyz QJ&@ " +
                              face->file.substr(face->file.rfind('/') + 1));
            page.items.push_back(
                textItem("M" + std::to_string(i), {50, 60.0 + 30 * i, 700, 24}, written.back(), face, 11));
        }
        report.pages.push_back(page);
    }
    std::string out = extract(report, "switching.pdf", "-layout");
    std::size_t at = 0;
    for (const auto& text : written) {
        std::size_t found = out.find(text, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << text << "\n" << out;
        if (found != std::string::npos)
            at = found + text.size();
    }
    if (!haveTool("pdffonts"))
        return;
    // Exports again to a second file so pdffonts reads a fresh copy of the same report.
    auto fonts = runTool("pdffonts " +
                         quote(writeFile("switching-fonts.pdf", exportPdf(report, documentSettings(kDate)))));
    // pdffonts prints two heading lines and then one line per font. 2 + 3 lines therefore means
    // three fonts, one for each distinct face in the cycle: sans, dejavu and sansBold.
    EXPECT_EQ(std::count(fonts.output.begin(), fonts.output.end(), '\n'), 2 + 3) << fonts.output;
}

TEST_F(PdfText, WordsLandWhereTheLayoutPutThem)
{
    PreparedReport report;
    PreparedPage page;
    page.items.push_back(textItem("Left", {100, 200, 300, 24}, "Kiri", sans, 12));
    page.items.push_back(textItem("Right", {500, 700, 200, 24}, "Kanan", sans, 12));
    report.pages.push_back(page);
    std::string out = extract(report, "bbox.pdf", "-bbox");
    // Returns xMin, yMin, xMax and yMax of the first -bbox word whose text is exactly `word`. If
    // there is none, it records a failure and returns zeros.
    auto box = [&](const std::string& word) {
        std::regex re("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">" + word +
                      "<");
        std::smatch m;
        EXPECT_TRUE(std::regex_search(out, m, re)) << word << "\n" << out;
        return m.size() == 5
                   ? std::array<double, 4>{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])}
                   : std::array<double, 4>{};
    };
    // Items are in 1/96 inch from the top-left; pdftotext reports points from the top-left.
    auto kiri = box("Kiri");
    // Layout units convert to points by ×0.75. The expected left edge includes 2 units of inset
    // from the item edge: (100 + 2) × 0.75 = 76.5, within 1 point.
    EXPECT_NEAR(kiri[0], (100 + 2) * 0.75, 1.0);
    EXPECT_GT(kiri[1], 200 * 0.75);
    EXPECT_LT(kiri[3], 224 * 0.75 + 2);
    auto kanan = box("Kanan");
    EXPECT_NEAR(kanan[0], (500 + 2) * 0.75, 1.0);
    EXPECT_GT(kanan[1], 700 * 0.75);
    // The advance of the word matches the shaped advances.
    GlyphRun run = shapeRun("Kanan", sans, 12, 0, 0);
    double width = run.glyphs.back().x + run.glyphs.back().advance;
    EXPECT_NEAR(kanan[2] - kanan[0], width * 0.75, 1.0);
}

TEST_F(PdfText, WatermarkIsAnArtifactDrawnBeneathTheContent)
{
    if (!haveTool("qpdf"))
        PT_MISSING() << "qpdf missing";
    // The expectations below count two pages, each with a watermark. qpdf's QDF output leaves the
    // content streams uncompressed and marks each with a "%% Contents for page" comment, so the
    // file can be searched as text.
    auto path = writeFile("watermark.pdf", exportPdf(budgetReport(2, true), documentSettings(kDate)));
    auto plain = outputPath("watermark-qdf.pdf");
    auto r = runTool("qpdf --qdf --object-streams=disable " + quote(path) + " " + quote(plain));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(plain, std::ios::binary);
    std::string qdf((std::istreambuf_iterator<char>(in)), {});
    const std::string marker = "/Artifact << /Type /Pagination /Subtype /Watermark >> BDC";
    std::size_t pages = 0;
    // From each page marker, the watermark artifact must open before the first tagged paragraph
    // (MCID 0), draw text with TJ, and close with EMC before that paragraph. This puts it beneath
    // the page's content.
    for (std::size_t at = qdf.find("%% Contents for page"); at != std::string::npos;
         at = qdf.find("%% Contents for page", at + 1)) {
        ++pages;
        std::size_t artifact = qdf.find(marker, at);
        std::size_t firstTagged = qdf.find("/P << /MCID 0 >> BDC", at);
        ASSERT_NE(artifact, std::string::npos);
        ASSERT_NE(firstTagged, std::string::npos);
        EXPECT_LT(artifact, firstTagged) << "the watermark must come first, beneath the content";
        EXPECT_NE(qdf.find(" TJ", artifact), std::string::npos);
        EXPECT_LT(qdf.find("EMC", artifact), firstTagged);
    }
    EXPECT_EQ(pages, 2u);
}

// A template object that merely carries a watermark-like name is content like any other.
TEST_F(PdfText, OnlyTheStampIsTakenForTheWatermark)
{
    if (!haveTool("qpdf"))
        PT_MISSING() << "qpdf missing";
    // Renames only the first text item to a watermark-like name. No watermark artifact may appear,
    // and tagged content must still be present.
    PreparedReport report = budgetReport(1, false);
    for (auto& item : report.pages[0].items)
        if (item.is<TextContent>()) {
            item.name = "wtrMark1";
            break;
        }
    auto path = writeFile("named.pdf", exportPdf(report, documentSettings(kDate)));
    auto plain = outputPath("named-qdf.pdf");
    auto r = runTool("qpdf --qdf --object-streams=disable " + quote(path) + " " + quote(plain));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(plain, std::ios::binary);
    std::string qdf((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(qdf.find("/Subtype /Watermark"), std::string::npos);
    EXPECT_NE(qdf.find("/P << /MCID 0 >> BDC"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(PdfText, CffOutlineFontsEmbedAsOpenTypeAndCopyOut)
{
    auto cjk = findFace("Noto Sans CJK JP");
    if (!cjk || !haveTool("pdffonts"))
        PT_MISSING() << "Noto Sans CJK JP or pdffonts missing";
    PreparedReport report;
    PreparedPage page;
    const std::string text = "予算報告書 2024年 合計";
    page.items.push_back(textItem("Cjk", {50, 60, 600, 30}, text, cjk, 14));
    report.pages.push_back(page);
    std::string out = extract(report, "cjk.pdf", "-layout");
    EXPECT_NE(out.find(text), std::string::npos) << out;
    // Reads cjk.pdf from test-output/pdf under the build directory, where extract is expected to
    // have written it. "CID Type 0" is the CFF-based CID font type, and "yes yes yes" fills
    // pdffonts' emb, sub and uni columns.
    auto fonts =
        runTool("pdffonts " + quote(std::filesystem::path(PT_BINARY_DIR) / "test-output/pdf/cjk.pdf"));
    EXPECT_NE(fonts.output.find("CID Type 0"), std::string::npos) << fonts.output;
    EXPECT_NE(fonts.output.find("yes yes yes"), std::string::npos) << fonts.output;
}

TEST_F(PdfText, MissingGlyphsAreNeverShown)
{
    if (runTool("/usr/bin/python3 -c 'import pikepdf'").exitCode != 0)
        PT_MISSING() << "python3-pikepdf missing";
    // Liberation Sans has no CJK glyphs: the shaper gives .notdef for them.
    PreparedReport report;
    PreparedPage page;
    // The shaped first run must contain glyph id 0 for the CJK characters; otherwise the test
    // would prove nothing.
    auto item = textItem("Mixed", {50, 60, 600, 30}, "Total 合計 akhir", sans, 12);
    int notdef = 0;
    for (const auto& g : item.as<TextContent>().lines[0].runs[0].glyphs)
        notdef += g.id == 0;
    ASSERT_GT(notdef, 0) << "the fixture must contain missing glyphs";
    page.items.push_back(item);
    report.pages.push_back(page);
    auto path = writeFile("notdef.pdf", exportPdf(report, documentSettings(kDate)));
    // The inline script reads each string operand of TJ on page 0 as two-byte glyph codes and
    // prints their total and the count of code 0. The output must show no zero codes and a nonzero
    // total.
    auto r = runTool(
        "/usr/bin/python3 -c \""
        "import pikepdf,sys\n"
        "pdf=pikepdf.open(sys.argv[1])\n"
        "codes=[]\n"
        "for ops,op in pikepdf.parse_content_stream(pdf.pages[0]):\n"
        "  if str(op)=='TJ':\n"
        "    for item in ops[0]:\n"
        "      if isinstance(item,pikepdf.String):\n"
        "        b=bytes(item); codes+= [b[i]*256+b[i+1] for i in range(0,len(b),2)]\n"
        "print('glyphs',len(codes),'notdef',codes.count(0))\n\" " +
        quote(path));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("notdef 0"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("glyphs 0 "), std::string::npos) << r.output;
    // Writes notdef.pdf again from the same report; the Latin words on both sides of the missing
    // glyphs must still extract.
    std::string out = extract(report, "notdef.pdf", "-raw");
    EXPECT_NE(out.find("Total"), std::string::npos) << out;
    EXPECT_NE(out.find("akhir"), std::string::npos) << out;
}

}  // namespace
