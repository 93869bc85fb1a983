// The machine-checkable PDF/UA-1 conditions over the PDFs the exporter writes, read back
// with pikepdf by check_pdfua.py beside the PDF/A-2a rule checker: what a report lays out
// meets them but for the document title, which the report's document information leaves
// empty; and the check finds each fault it looks for.

#include "engine/export/pdf/pdf_export.h"
#include "document_settings.h"
#include "pdf_tools.h"
#include "report_builder.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace pt::engine;
using namespace pt::engine::testing;

namespace {

// A fixed timestamp for documentSettings, so exports do not depend on the clock.
constexpr std::time_t kDate = 1718000000;

// check_pdfua.py sits in the source tree beside this test.
const std::filesystem::path kScripts = std::filesystem::path(PT_SOURCE_DIR) / "tests/engine/export/pdf";

// The checkpoints of the findings: "15-003" for "15-003: /Table/TR/TH has no Scope".
std::set<std::string> findings(const std::filesystem::path& pdf)
{
    // Finding lines start with two spaces, and the checkpoint is the text before the first colon.
    auto r = runTool("/usr/bin/python3 " + quote(kScripts / "check_pdfua.py") + " " + quote(pdf));
    std::set<std::string> out;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("  ", 0) == 0)
            out.insert(line.substr(2, line.find(':') - 2));
    // The checker must exit 1 exactly when it reports something and 0 when it reports nothing; a
    // mismatch fails with its whole output.
    EXPECT_EQ(r.exitCode, out.empty() ? 0 : 1) << r.output;
    return out;
}

// The item is taken by value, tagged with its band role and band print number, and returned.
PreparedItem placed(PreparedItem item, BandRole role, std::uint32_t print)
{
    item.bandRole = role;
    item.bandPrint = print;
    return item;
}

// A report with a title, running column headings, a group of rows a page, a logo, a page
// footer.
PreparedReport budgetReport(const std::shared_ptr<const FaceRef>& sans)
{
    // A 1x1 opaque raster that serves as the logo picture.
    auto raster = std::make_shared<Raster>();
    raster->width = raster->height = 1;
    raster->rgba = {10, 20, 30, 255};
    PreparedReport report;
    for (int p = 0; p < 2; ++p) {
        PreparedPage page;
        // print counts the bands placed on the page. It is raised before each band's items are
        // added, and the lambda reads it by reference, so every item of one band shares a number.
        // On page one: header 1, title 2, group 3, rows 4 to 6, footer 7.
        std::uint32_t print = 0;
        auto add = [&](PreparedItem item, BandRole role) {
            page.items.push_back(placed(std::move(item), role, print));
        };
        ++print;
        add(textItem("Judul", {40, 20, 420, 20}, "Laporan Anggaran", sans), BandRole::PageHeader);
        // Three columns given as {x, width}; the headings and the cells share them, so they line
        // up.
        const double columns[][2] = {{40, 100}, {140, 200}, {340, 120}};
        for (const auto& c : columns)
            add(textItem("Kolom", {c[0], 44, c[1], 20}, "Kolom", sans), BandRole::PageHeader);
        double y = 80;
        // Only the first page gets the title band and the logo. This pushes the group down 40 px:
        // it sits at y 120 on page one and at y 80 on page two.
        if (p == 0) {
            ++print;
            add(textItem("Title", {40, y, 420, 30}, "Realisasi Anggaran 2025", sans, 16), BandRole::Title);
            PreparedItem logo;
            logo.box = {480, y, 40, 30};
            logo.content = PictureContent{rasterPicture(raster), logo.box, "Logo"};
            add(logo, BandRole::Title);
            y += 40;
        }
        ++print;
        add(textItem("Group", {40, y, 420, 20}, "Urusan " + std::to_string(p + 1), sans),
            BandRole::GroupHeader);
        y += 24;
        // Three data rows 24 px apart, each its own band print with one cell per column.
        for (int row = 0; row < 3; ++row, y += 24) {
            ++print;
            for (const auto& c : columns)
                add(textItem("Cell", {c[0], y, c[1], 20}, "Nilai " + std::to_string(row), sans),
                    BandRole::Data);
        }
        ++print;
        add(textItem("Page", {40, 1050, 420, 20}, "Halaman " + std::to_string(p + 1), sans),
            BandRole::PageFooter);
        report.pages.push_back(std::move(page));
    }
    return report;
}

class PdfUa : public ::testing::Test {
protected:
    std::shared_ptr<const FaceRef> sans = findFace("Liberation Sans");

    // An absent face fails and stops the test here, before any export.
    void SetUp() override { ASSERT_TRUE(sans) << "Liberation Sans is needed"; }
};

// The title the report's document information leaves empty is all that is missing.
const std::set<std::string> kUntitled{"06-002", "06-003"};

TEST_F(PdfUa, ALaidOutReportMeetsEveryConditionButTheTitle)
{
    // The laid-out report may miss only the title checkpoints, and it must also pass the PDF/A-2a
    // checker.
    auto pdf = writeFile("ua-report.pdf", exportPdf(budgetReport(sans), documentSettings(kDate)));
    EXPECT_EQ(findings(pdf), kUntitled);
    auto check =
        runTool("/usr/bin/python3 " +
                quote(std::filesystem::path(PT_SOURCE_DIR) / "../shared/tools/pdfa/check_pdfa2a.py") + " " +
                quote(pdf));
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST_F(PdfUa, TheCheckFindsEachFault)
{
    const auto good = writeFile("ua-good.pdf", exportPdf(budgetReport(sans), documentSettings(kDate)));
    struct Case {
        const char* checkpoint;
        const char* damage;  // Python over `pdf` (pikepdf) and `elements`, every structure element
    };
    const std::vector<Case> cases{
        {"11-006", "del pdf.Root['/Lang']"},
        {"07-001", "del pdf.Root['/ViewerPreferences']"},
        {"15-003", "[e.__delitem__('/A') for e in elements if e.S == '/TH']"},
        {"15-TH", "[e.__setitem__('/S', pikepdf.Name('/TD')) for e in elements if e.S == '/TH']"},
        {"13-004", "[e.__delitem__('/Alt') for e in elements if e.S == '/Figure']"},
        {"14-002", "[e.__setitem__('/S', pikepdf.Name('/H2')) for e in elements if e.S == '/H1']"},
        {"14-003", "[e.__setitem__('/S', pikepdf.Name('/H3')) for e in elements if e.S == '/H2']"},
        {"EMPTY", "next(e for e in elements if e.S == '/P').K = pikepdf.Array()"},
        {"09-004", "p = [e for e in elements if e.S == '/P']; p[1].K = p[0].K"},
        {"01-005",
         "pdf.pages[0].Contents.write(pdf.pages[0].Contents.read_bytes() + b'\\n0 0 10 10 re f\\n')"},
    };
    // Each case damages a copy of the good file in one way and expects the checker to name that
    // checkpoint.
    for (const auto& c : cases) {
        const auto damaged = outputPath(std::string("ua-") + c.checkpoint + ".pdf");
        // The script opens the good PDF and collects every structure element by a depth-first walk
        // from the tree root, following kids that are dictionaries with /S. It then runs the
        // case's damage line and saves the result under the case's name.
        const std::string script =
            "import pikepdf\n"
            "pdf = pikepdf.open(" +
            quote(good) +
            ")\n"
            "elements = []\n"
            "def walk(e):\n"
            "    elements.append(e)\n"
            "    k = e.get('/K')\n"
            "    for kid in (k if isinstance(k, pikepdf.Array) else []):\n"
            "        if isinstance(kid, pikepdf.Dictionary) and '/S' in kid: walk(kid)\n"
            "walk(pdf.Root.StructTreeRoot.K)\n" +
            std::string(c.damage) + "\npdf.save(" + quote(damaged) + ")\n";
        // The same script file name is used for every case; writeFile removes the previous one
        // before writing.
        const auto scriptFile = writeFile("damage.py", script);
        auto r = runTool("/usr/bin/python3 " + quote(scriptFile));
        // If the damage script fails, the damaged file was never written, so the test stops
        // instead of checking a missing file.
        ASSERT_EQ(r.exitCode, 0) << c.checkpoint << "\n" << r.output;
        // Other findings may also appear; only the presence of the expected one is checked.
        EXPECT_TRUE(findings(damaged).count(c.checkpoint)) << c.checkpoint;
    }
}

}  // namespace
