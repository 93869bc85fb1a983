// The accessible structure and text coverage of the PDF as a reader gets them back:
// the structure tree and content marks read with pikepdf, the text with pdftotext, and
// the PDF/A-2a rule checker over the same files.

#include "engine/export/pdf/pdf_export.h"
#include "document_settings.h"
#include "pdf_tools.h"
#include "report_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include "support/missing_tool.h"

using namespace pt::engine;
using namespace pt::engine::testing;

namespace {

constexpr std::time_t kDate = 1718000000;

std::map<std::string, std::string> structureFacts(const std::filesystem::path& pdf)
{
    auto r =
        runTool("/usr/bin/python3 " +
                quote(std::filesystem::path(PT_SOURCE_DIR) / "tests/engine/export/pdf/structure_facts.py") +
                " " + quote(pdf));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::map<std::string, std::string> facts;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line))
        if (auto eq = line.find('='); eq != std::string::npos)
            facts[line.substr(0, eq)] = line.substr(eq + 1);
    return facts;
}

// The PDF/A-2a rule checker beside the repository, when it is there.
std::filesystem::path ruleChecker()
{
    return std::filesystem::path(PT_SOURCE_DIR) / "../shared/tools/pdfa/check_pdfa2a.py";
}

class PdfStructure : public ::testing::Test {
protected:
    std::shared_ptr<const FaceRef> sans;

    void SetUp() override
    {
        if (runTool("/usr/bin/python3 -c 'import pikepdf'").exitCode != 0)
            PT_MISSING() << "python3-pikepdf missing";
        sans = findFace("Liberation Sans");
        if (!sans)
            PT_MISSING() << "Liberation Sans is needed";
    }

    PreparedItem cell(const std::string& text, Rect box, BandRole role, std::uint32_t print)
    {
        PreparedItem item = textItem(text, box, text, sans);
        item.bandRole = role;
        item.bandPrint = print;
        return item;
    }

    // A band printing of three cells at the given left edges and widths.
    void row(PreparedPage& page, BandRole role, std::uint32_t print,
             std::vector<std::pair<double, double>> columns)
    {
        for (std::size_t i = 0; i < columns.size(); ++i)
            page.items.push_back(
                cell((role == BandRole::Header ? "Kolom" : "Nilai") + std::to_string(print * 10 + i),
                     {columns[i].first, 100.0 + 24 * print, columns[i].second, 20}, role, print));
    }

    // Writes the PDF and has the rule checker pass it.
    static std::filesystem::path checkedPdf(const PreparedReport& report, const std::string& file)
    {
        auto path = writeFile(file, exportPdf(report, documentSettings(kDate)));
        if (std::filesystem::exists(ruleChecker())) {
            auto check = runTool("/usr/bin/python3 " + quote(ruleChecker()) + " " + quote(path));
            EXPECT_EQ(check.exitCode, 0) << check.output;
        }
        return path;
    }

    static std::map<std::string, std::string> exportAndRead(const PreparedReport& report,
                                                            const std::string& file)
    {
        return structureFacts(checkedPdf(report, file));
    }
};

const std::vector<std::pair<double, double>> kColumns{{40, 100}, {140, 200}, {340, 120}};

TEST_F(PdfStructure, ListingRowsInTheSameColumnsBecomeATable)
{
    struct Case {
        const char* name;
        std::vector<std::pair<BandRole, std::vector<std::pair<double, double>>>> rows;
        const char* outline;
    };
    const std::vector<Case> cases{
        {"headings over three rows",
         {{BandRole::Header, kColumns},
          {BandRole::Data, kColumns},
          {BandRole::Data, kColumns},
          {BandRole::Data, kColumns}},
         "Part(Table(TR(TH(P),TH(P),TH(P)),TR(TD(P),TD(P),TD(P)),TR(TD(P),TD(P),TD(P)),TR(TD(P),TD(P),TD(P)))"
         ")"},
        {"rows without headings",
         {{BandRole::Data, kColumns}, {BandRole::Data, kColumns}},
         "Part(Table(TR(TD(P),TD(P),TD(P)),TR(TD(P),TD(P),TD(P))))"},
        {"headings over other columns stay paragraphs",
         {{BandRole::Header, {{40, 420}}}, {BandRole::Data, kColumns}, {BandRole::Data, kColumns}},
         "Part(P,Table(TR(TD(P),TD(P),TD(P)),TR(TD(P),TD(P),TD(P))))"},
        {"rows in different columns are no grid",
         {{BandRole::Data, kColumns}, {BandRole::Data, {{40, 150}, {190, 150}, {340, 120}}}},
         "Part(P,P,P,P,P,P)"},
        {"one row is no table", {{BandRole::Data, kColumns}}, "Part(P,P,P)"},
        {"other bands are no table",
         {{BandRole::Other, kColumns}, {BandRole::Other, kColumns}},
         "Part(P,P,P,P,P,P)"},
    };
    for (const auto& c : cases) {
        PreparedReport report;
        PreparedPage page;
        std::uint32_t print = 0;
        for (const auto& [role, columns] : c.rows)
            row(page, role, ++print, columns);
        report.pages.push_back(page);
        auto facts = exportAndRead(report, "table.pdf");
        EXPECT_EQ(facts["part0"], c.outline) << c.name;
    }
}

TEST_F(PdfStructure, PageHeaderAndFooterArePaginationArtifacts)
{
    PreparedReport report;
    PreparedPage page;
    page.items.push_back(cell("Laporan Anggaran", {40, 20, 400, 20}, BandRole::PageHeader, 1));
    page.items.push_back(cell("Isi laporan", {40, 200, 400, 20}, BandRole::Other, 2));
    page.items.push_back(cell("Halaman 1 dari 1", {40, 1050, 400, 20}, BandRole::PageFooter, 3));
    report.pages.push_back(page);
    auto path = writeFile("artifacts.pdf", exportPdf(report, documentSettings(kDate)));
    auto facts = structureFacts(path);
    EXPECT_EQ(facts["part0"], "Part(P)");
    EXPECT_EQ(facts["pagination"], "artifact:Footer,artifact:Header");

    // Still text to copy and read: only no longer part of the document's structure.
    auto text = runTool("pdftotext -layout " + quote(path) + " -");
    EXPECT_NE(text.output.find("Halaman 1 dari 1"), std::string::npos) << text.output;
}

TEST_F(PdfStructure, FiguresAreDescribedForReaders)
{
    auto raster = std::make_shared<Raster>();
    raster->width = raster->height = 1;
    raster->rgba = {10, 20, 30, 255};
    auto picture = [&](const std::string& alt, double x) {
        PreparedItem item;
        item.name = "Picture1";
        item.box = {x, 40, 50, 50};
        PictureContent content;
        content.picture = rasterPicture(raster);
        content.placement = item.box;
        content.altText = alt;
        item.content = content;
        return item;
    };
    PreparedItem barcode;
    barcode.name = "BarCode1";
    barcode.box = {300, 40, 50, 50};
    BarcodeContent code;
    code.bars = {{300, 40, 2, 50}, {304, 40, 2, 50}};
    code.data = "RKA-2025-01";
    code.symbology = "Code 128";
    barcode.content = code;

    PreparedReport report;
    PreparedPage page;
    page.items = {picture("Logo Dinas Pendidikan", 40), picture("", 120), barcode};
    report.pages.push_back(page);
    auto facts = exportAndRead(report, "figures.pdf");
    EXPECT_EQ(facts["alts"], "Logo Dinas Pendidikan|Picture|Code 128: RKA-2025-01");
}

TEST_F(PdfStructure, PrivateUseGlyphCarriesActualText)
{
    // A glyph standing for a private use character: the face's cmap tells what it is.
    PreparedItem item = textItem("Icon", {40, 40, 200, 20}, "A", sans);
    auto& run = item.as<TextContent>().lines.at(0).runs.at(0);
    ASSERT_EQ(run.glyphs.size(), 1u);
    const Glyph glyph = run.glyphs[0];
    run.glyphs.clear();
    run.clusterText.clear();
    run.add(glyph, "\xEE\x80\x80");  // U+E000
    PreparedReport report;
    report.pages.push_back(PreparedPage{});
    report.pages[0].items.push_back(item);
    auto facts = exportAndRead(report, "private-use.pdf");
    EXPECT_EQ(facts["actualtext"], "A");
}

TEST_F(PdfStructure, SymbolFontGlyphsCarryTheCharactersTheyShow)
{
    if (runTool("/usr/bin/python3 -c 'import fontTools'").exitCode != 0)
        PT_MISSING() << "python3-fonttools missing";
    auto dejavu = findFace("DejaVu Sans");
    if (!dejavu || !haveTool("pdftotext"))
        PT_MISSING() << "DejaVu Sans and pdftotext are needed";
    const auto fontFile = outputPath("symbol.ttf");
    auto made =
        runTool("/usr/bin/python3 " +
                quote(std::filesystem::path(PT_SOURCE_DIR) / "tests/engine/export/pdf/make_symbol_font.py") +
                " " + quote(dejavu->file) + " " + quote(fontFile));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    std::uint32_t alpha = 0, beta = 0;
    std::istringstream(made.output) >> alpha >> beta;
    ASSERT_NE(alpha, 0u);

    // "ab" typed in Symbol, drawn as alpha and beta through the symbol cmap.
    auto face = std::make_shared<FaceRef>();
    face->file = fontFile.string();
    face->postScriptName = "SymbolMT";
    GlyphRun run;
    run.face = face;
    run.size = 12;
    run.add({alpha, 40, 60, 9}, "a");
    run.add({beta, 49, 60, 9}, "b");
    PreparedItem item;
    item.name = "Rumus";
    item.box = {38, 40, 200, 30};
    TextContent text;
    text.text = "ab";
    text.lines.push_back(TextLine{"ab", 60, 40, 18, {run}});
    item.content = text;
    PreparedReport report;
    report.pages.push_back(PreparedPage{});
    report.pages[0].items.push_back(item);

    const auto pdf = checkedPdf(report, "symbol.pdf");
    auto facts = structureFacts(pdf);
    EXPECT_EQ(facts["actualtext"], "\xCE\xB1|\xCE\xB2");  // alpha, beta
    auto extracted = runTool("pdftotext -enc UTF-8 " + quote(pdf) + " -");
    EXPECT_NE(extracted.output.find("\xCE\xB1\xCE\xB2"), std::string::npos) << extracted.output;
}

TEST_F(PdfStructure, FormatCharactersAreNeitherDrawnNorExtracted)
{
    if (!haveTool("pdftotext"))
        PT_MISSING() << "pdftotext missing";
    PreparedReport report;
    report.pages.push_back(PreparedPage{});
    for (const char* text : {"\xEF\xBB\xBFRp. 1.000",
                             "Jumlah\xE2\x80\x8B"
                             "Total"})
        report.pages[0].items.push_back(
            textItem("Memo", {40, 40.0 + 30 * report.pages[0].items.size(), 300, 20}, text, sans));
    auto path = checkedPdf(report, "format-characters.pdf");
    auto text = runTool("pdftotext -enc UTF-8 " + quote(path) + " -");
    EXPECT_EQ(text.output.find("\xEF\xBF\xBD"), std::string::npos) << text.output;  // U+FFFD
    EXPECT_EQ(text.output.find("\xEF\xBB\xBF"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Rp. 1.000"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("JumlahTotal"), std::string::npos) << text.output;
}

}  // namespace
