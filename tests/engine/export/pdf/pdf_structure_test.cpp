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

// Fixed time value handed to documentSettings for every export in this file, so each PDF here is
// written with the same settings.
constexpr std::time_t kDate = 1718000000;

// Runs structure_facts.py on the PDF and splits each output line at its first '=' into key and
// value. For example, "th=9/9" gives the key "th" with the value "9/9", and any later '=' stays in
// the value. Lines without '=' are dropped, and a repeated key keeps its last value. A nonzero
// exit is recorded as a failure, but the map is still returned. Callers then read absent keys
// through operator[], which yields empty strings.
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
    // Only the path is built here; checkedPdf tests whether the file exists and skips the rule
    // check when it does not.
    return std::filesystem::path(PT_SOURCE_DIR) / "../shared/tools/pdfa/check_pdfa2a.py";
}

// SetUp stops the test as missing a tool unless python3 can import pikepdf, which structureFacts
// relies on, and a Liberation Sans face is found. The face is kept in `sans` for every text item
// made here.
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

    // Makes a text item whose name and text are both `text`, then stamps it with the band role and
    // printing number that the structure grouping is expected to read.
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
        // Header cells are named "Kolom" and others "Nilai", numbered print*10+i, so printing 2
        // gives Nilai20, Nilai21 and Nilai22. Each printing sits at y = 100 + 24*print with a
        // height of 20, so successive printings stack 24 apart without overlapping.
        for (std::size_t i = 0; i < columns.size(); ++i)
            page.items.push_back(
                cell((role == BandRole::Header ? "Kolom" : "Nilai") + std::to_string(print * 10 + i),
                     {columns[i].first, 100.0 + 24 * print, columns[i].second, 20}, role, print));
    }

    // Writes the PDF and has the rule checker pass it.
    static std::filesystem::path checkedPdf(const PreparedReport& report, const std::string& file)
    {
        // When the checker is present, its exit code must be 0; otherwise the PDF is returned
        // without any rule check.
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
        // The path most table tests take: export, rule check if available, then read the structure
        // facts back.
        return structureFacts(checkedPdf(report, file));
    }
};

// Three columns given as (left edge, width): 40–140, 140–340 and 340–460, touching edge to edge.
// Rows that share exactly these edges are what the table cases line up into a grid.
const std::vector<std::pair<double, double>> kColumns{{40, 100}, {140, 200}, {340, 120}};

TEST_F(PdfStructure, ListingRowsInTheSameColumnsBecomeATable)
{
    // A case lists band printings in order, each as a role with its column boxes, and gives the
    // outline the script prints under "part0".
    struct Case {
        const char* name;
        std::vector<std::pair<BandRole, std::vector<std::pair<double, double>>>> rows;
        const char* outline;
    };
    // The cases expect the following. A header over data rows gives a TH row followed by TD rows.
    // Two data rows alone still form a table. A single full-width heading (40–460) does not match
    // the columns and stays a P. Data rows whose middle edges differ (190 against 140) fall back
    // to six paragraphs. A single row is no table. Bands of role Other never form one.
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
        // Printings are numbered from 1 in list order, so the i-th listed row gets print i and
        // lands at y = 100 + 24*i.
        std::uint32_t print = 0;
        for (const auto& [role, columns] : c.rows)
            row(page, role, ++print, columns);
        report.pages.push_back(page);
        // Every case writes table.pdf, replacing the previous case's file before reading it.
        auto facts = exportAndRead(report, "table.pdf");
        EXPECT_EQ(facts["part0"], c.outline) << c.name;
    }
}

// One object of a made-up page: a text (a picture when `picture` names its alternate
// text) in a box, printed by a band of `role` in printing `print` (0: outside any band).
struct Placed {
    std::string text;
    Rect box;
    BandRole role = BandRole::Other;
    std::uint32_t print = 0;
    // Default font size passed to textItem; the title case raises it to 16 to stand out as the
    // main heading.
    double size = 10;
    // A non-empty value turns the object into a picture carrying this alternate text, and `text`
    // is then unused.
    std::string picture;
};

// Three cells of a listing's row (or its headings) at height y.
std::vector<Placed> cells(const std::string& stem, double y, BandRole role, std::uint32_t print)
{
    // Names are the stem plus the column index, so cells("a", 100, D, 1) gives a0, a1 and a2 in
    // the three kColumns boxes at y 100, each 20 high.
    std::vector<Placed> out;
    for (std::size_t i = 0; i < kColumns.size(); ++i)
        out.push_back(
            {stem + std::to_string(i), {kColumns[i].first, y, kColumns[i].second, 20}, role, print});
    return out;
}

std::vector<Placed> joined(std::initializer_list<std::vector<Placed>> parts)
{
    // Parts are concatenated in the order given, and that order becomes the order of the page's
    // items. The last reading case lists objects out of vertical order. It expects the outline to
    // follow position instead: Pembukaan at 100, Stempel at 200, Penutup at 300, Powered by at
    // 1000.
    std::vector<Placed> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST_F(PdfStructure, ReadsThePageAsItsReaderNeedsIt)
{
    // One- and two-letter aliases keep the case tables short.
    const auto D = BandRole::Data, H = BandRole::Header, O = BandRole::Other, T = BandRole::Title,
               G = BandRole::GroupHeader, PH = BandRole::PageHeader, PF = BandRole::PageFooter;
    struct Case {
        const char* name;
        std::vector<Placed> items;
        const char* outline;
    };
    // The first case frames each row with a full-width empty or single-space text (38–462, 22
    // high), and the rows are still expected to form a three-row table. In the form cases, each
    // line's label and value are expected to come out as one paragraph. The bracketed counts match
    // the number of texts on the line: two for "Kasir:"/"Budi", three for "Nama", ":" and "Ani".
    const std::vector<Case> cases{
        {"a memo without text framing each row is no cell",
         joined({{{"", {38, 100, 424, 22}, D, 1}},
                 cells("a", 100, D, 1),
                 {{"", {38, 124, 424, 22}, D, 2}},
                 cells("b", 124, D, 2),
                 {{" ", {38, 148, 424, 22}, D, 3}},
                 cells("c", 148, D, 3)}),
         "Part(Table(TR(TD(P),TD(P),TD(P)),TR(TD(P),TD(P),TD(P)),TR(TD(P),TD(P),TD(P))))"},
        {"a form printed per record keeps each label with its value",
         {{"Kasir:", {40, 100, 90, 20}, D, 1},
          {"Budi", {140, 100, 200, 20}, D, 1},
          {"Tanggal:", {40, 124, 90, 20}, D, 1},
          {"01-02-2025", {140, 124, 200, 20}, D, 1},
          {"Kasir:", {40, 160, 90, 20}, D, 2},
          {"Sari", {140, 160, 200, 20}, D, 2},
          {"Tanggal:", {40, 184, 90, 20}, D, 2},
          {"02-02-2025", {140, 184, 200, 20}, D, 2}},
         "Part(P[2],P[2],P[2],P[2])"},
        {"labels on one line each keep their own value",
         {{"Jumlah orang:", {300, 100, 90, 20}, H, 1},
          {"4", {400, 100, 60, 20}, H, 1},
          {"Kasir:", {40, 100, 90, 20}, H, 1},
          {"Budi", {140, 100, 150, 20}, H, 1},
          {"Nama", {40, 124, 60, 20}, H, 1},
          {":", {100, 124, 10, 20}, H, 1},
          {"Ani", {110, 124, 150, 20}, H, 1}},
         "Part(P[2],P[2],P[3])"},
        {"a label block above a listing is read before its table",
         joined({{{"Kasir:", {40, 60, 90, 20}, H, 1}, {"Budi", {140, 60, 200, 20}, H, 1}},
                 cells("Kolom", 84, H, 1),
                 cells("a", 108, D, 2)}),
         "Part(P[2],Table(TR(TH(P),TH(P),TH(P)),TR(TD(P),TD(P),TD(P))))"},
        {"a printing of two lines is no table row",
         joined({cells("a", 100, D, 1),
                 {{"Catatan", {40, 124, 420, 20}, D, 1}},
                 cells("b", 150, D, 2),
                 {{"Catatan", {40, 174, 420, 20}, D, 2}}}),
         "Part(P,P,P,P,P,P,P,P)"},
        {"column headings in the running page header head the page's table",
         joined({{{"Laporan Anggaran", {40, 20, 420, 20}, PH, 1}},
                 cells("Kolom", 44, PH, 1),
                 cells("a", 100, D, 2),
                 cells("b", 124, D, 3),
                 {{"Halaman 1", {40, 1050, 420, 20}, PF, 4}}}),
         "Part(Table(TR(TH(P),TH(P),TH(P)),TR(TD(P),TD(P),TD(P)),TR(TD(P),TD(P),TD(P))))"},
        {"a running header heading nothing stays page furniture",
         joined({cells("Kolom", 44, PH, 1), {{"Isi", {40, 100, 420, 20}, O, 2}}}), "Part(P)"},
        {"the title and the group headers are headings",
         joined(
             {{{"Laporan Realisasi", {40, 40, 420, 30}, T, 1, 16}, {"Tahun 2025", {40, 72, 420, 20}, T, 1}},
              {{"Urusan Pendidikan", {40, 100, 420, 20}, G, 2}},
              cells("a", 124, D, 3),
              cells("b", 148, D, 4),
              {{"Urusan Kesehatan", {40, 172, 420, 20}, G, 5}},
              cells("c", 196, D, 6),
              cells("d", 220, D, 7)}),
         "Part(H1,P,H2,Table(TR(TD(P),TD(P),TD(P)),TR(TD(P),TD(P),TD(P))),H2,Table(TR(TD(P),TD(P),TD(P)),TR("
         "TD("
         "P),TD(P),TD(P))))"},
        {"without a title the group headers are the first headings",
         joined({{{"Urusan Pendidikan", {40, 100, 420, 20}, G, 1}},
                 cells("a", 124, D, 2),
                 cells("b", 148, D, 3)}),
         "Part(H1,Table(TR(TD(P),TD(P),TD(P)),TR(TD(P),TD(P),TD(P))))"},
        {"objects outside the bands are read where they stand",
         {{"", {40, 1000, 200, 20}, O, 0, 10, "Powered by"},
          {"", {40, 200, 50, 50}, O, 0, 10, "Stempel"},
          {"Pembukaan", {40, 100, 420, 20}, O, 1},
          {"Penutup", {40, 300, 420, 20}, O, 2}},
         "Part(P,Figure,P,Figure)"},
    };
    // A 1×1 opaque raster, shared by every picture item in the cases; only its presence matters to
    // the structure.
    auto raster = std::make_shared<Raster>();
    raster->width = raster->height = 1;
    raster->rgba = {10, 20, 30, 255};
    for (const auto& c : cases) {
        PreparedPage page;
        for (const Placed& p : c.items) {
            PreparedItem item;
            // An empty `picture` makes a text item at the case's font size. Otherwise the item is
            // a picture whose box also serves as its placement and whose alternate text comes from
            // `picture`.
            if (p.picture.empty()) {
                item = textItem(p.text, p.box, p.text, sans, p.size);
            } else {
                item.name = "Picture";
                item.box = p.box;
                item.content = PictureContent{rasterPicture(raster), p.box, p.picture};
            }
            item.bandRole = p.role;
            item.bandPrint = p.print;
            page.items.push_back(std::move(item));
        }
        PreparedReport report;
        report.pages = {page};
        // Each case overwrites reading.pdf before its facts are read.
        auto facts = exportAndRead(report, "reading.pdf");
        EXPECT_EQ(facts["part0"], c.outline) << c.name;
    }
}

TEST_F(PdfStructure, RunningColumnHeadingsAreColumnScopedHeaderCellsOnEveryPage)
{
    PreparedPage page;
    for (const auto& item : joined({{{"Laporan Anggaran", {40, 20, 420, 20}, BandRole::PageHeader, 1}},
                                    cells("Kolom", 44, BandRole::PageHeader, 1),
                                    cells("a", 100, BandRole::Data, 2),
                                    cells("b", 124, BandRole::Data, 3),
                                    {{"Halaman 1", {40, 1050, 420, 20}, BandRole::PageFooter, 4}}})) {
        // Items are rebuilt through cell(), so only text, box, role and print carry over;
        // Placed::size and picture are not used here.
        page.items.push_back(cell(item.text, item.box, item.role, item.print));
    }
    PreparedReport report;
    // The same page three times gives three running heading rows. The expected "th" value of 9/9
    // pairs with those nine heading cells, three per page.
    report.pages = {page, page, page};
    auto path = checkedPdf(report, "running-headings.pdf");
    auto facts = structureFacts(path);
    EXPECT_EQ(facts["th"], "9/9");
    // The running title and the page number stay page furniture.
    EXPECT_EQ(facts["pagination"], "artifact:Footer,artifact:Header");
}

TEST_F(PdfStructure, PageHeaderAndFooterArePaginationArtifacts)
{
    PreparedReport report;
    PreparedPage page;
    page.items.push_back(cell("Laporan Anggaran", {40, 20, 400, 20}, BandRole::PageHeader, 1));
    page.items.push_back(cell("Isi laporan", {40, 200, 400, 20}, BandRole::Other, 2));
    page.items.push_back(cell("Halaman 1 dari 1", {40, 1050, 400, 20}, BandRole::PageFooter, 3));
    report.pages.push_back(page);
    // Exported directly rather than through checkedPdf, so the rule checker does not run on
    // artifacts.pdf.
    auto path = writeFile("artifacts.pdf", exportPdf(report, documentSettings(kDate)));
    auto facts = structureFacts(path);
    // Only the Other-band text enters the structure; the header and footer texts leave the Part
    // with a single P.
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
    // Each picture is 50×50 at y 40 and the given x, with its placement equal to its box.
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
    // A barcode item with no alternate text of its own. The expected "alts" value lists
    // descriptions in item order: the given picture text, a fallback for the empty one, and the
    // barcode's symbology and data joined by ": ".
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
    // The shaped run for "A" must have exactly one glyph; that glyph is then re-added with a
    // private-use character as its cluster text. The glyph still draws the letter, but its text no
    // longer says so. The expected ActualText of "A" therefore has to come from the face's cmap.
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
    // make_symbol_font.py needs fontTools, and the extraction check at the end needs pdftotext.
    if (runTool("/usr/bin/python3 -c 'import fontTools'").exitCode != 0)
        PT_MISSING() << "python3-fonttools missing";
    auto dejavu = findFace("DejaVu Sans");
    if (!dejavu || !haveTool("pdftotext"))
        PT_MISSING() << "DejaVu Sans and pdftotext are needed";
    // The script writes a symbol-encoded font built from the DejaVu file and prints two glyph ids,
    // read here in order as alpha then beta. A zero alpha means nothing usable was read.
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
    // The cluster texts are the typed letters "a" and "b", not what the glyphs show. The expected
    // alpha and beta ActualText and extracted text therefore depend on the symbol font's mapping,
    // not on these strings.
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
    // Each string carries a format character: one ahead of the amount, one between the two words.
    // Each item is placed 30 below the previous one, using the current item count as the step
    // index.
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
    // The two words must come out joined, so the character between them must not turn into a space
    // or any other visible character.
    EXPECT_NE(text.output.find("JumlahTotal"), std::string::npos) << text.output;
}

}  // namespace
