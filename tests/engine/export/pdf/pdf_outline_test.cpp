// The document outline written from the pages' outline entries, as a reader gets it
// back with pikepdf: titles, nesting, destinations; qpdf and the PDF/A-2a rule checker
// pass the file.

#include "engine/export/pdf/pdf_export.h"
#include "engine/layout/prepare.h"
#include "engine/model/reader.h"
#include "document_settings.h"
#include "pdf_tools.h"
#include "report_builder.h"

#include <gtest/gtest.h>

#include <sstream>
#include "support/missing_tool.h"

using namespace pt::engine;
using namespace pt::engine::testing;

namespace {

// A fixed timestamp handed to documentSettings for every export in this file, so each run builds
// its PDFs from the same date.
constexpr std::time_t kDate = 1718000000;

// Holds what outlineFacts reads back from the helper script; a key whose line never appears stays
// an empty string or empty list, which the no-outline test relies on.
struct Facts {
    std::string pageMode;
    std::string top;
    // Page is a zero-based page index, top is in points measured up from the page bottom, and
    // count is the entry's /Count, where a negative value means the entry is closed over that many
    // children (PDF's rule), e.g. -2 for a group holding two rows.
    std::vector<std::string> entries;  // "level|title|page|top|count"
};

// Runs outline_facts.py on the file through python3 and sorts its stdout lines by prefix; lines
// with any other prefix are dropped.
Facts outlineFacts(const std::filesystem::path& pdf)
{
    auto r =
        runTool("/usr/bin/python3 " +
                quote(std::filesystem::path(PT_SOURCE_DIR) / "tests/engine/export/pdf/outline_facts.py") +
                " " + quote(pdf));
    // EXPECT rather than ASSERT, so a failing script still yields a Facts, just a mostly empty
    // one, and the caller's comparisons report what is missing.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    Facts facts;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        // Each substr length equals its prefix length, e.g. "pagemode=" is 9 characters, so only
        // the value after the equals sign is kept.
        if (line.starts_with("pagemode="))
            facts.pageMode = line.substr(9);
        else if (line.starts_with("top="))
            facts.top = line.substr(4);
        else if (line.starts_with("entry="))
            facts.entries.push_back(line.substr(6));
    }
    return facts;
}

// Lives outside this test tree; checkedPdf runs it only when the file exists.
std::filesystem::path ruleChecker()
{
    return std::filesystem::path(PT_SOURCE_DIR) / "../shared/tools/pdfa/check_pdfa2a.py";
}

class PdfOutline : public ::testing::Test {
protected:
    // Every test here needs pikepdf (used by outline_facts.py) and qpdf, so either one missing
    // goes to PT_MISSING before any export.
    void SetUp() override
    {
        if (runTool("/usr/bin/python3 -c 'import pikepdf'").exitCode != 0)
            PT_MISSING() << "python3-pikepdf missing";
        if (!haveTool("qpdf"))
            PT_MISSING() << "qpdf missing";
    }

    // Exports the report with the fixed date, writes it under the given name, runs qpdf --check
    // and, when present, the PDF/A-2a checker, then returns the path for the outline script.
    static std::filesystem::path checkedPdf(const PreparedReport& report, const std::string& file)
    {
        auto path = writeFile(file, exportPdf(report, documentSettings(kDate)));
        auto qpdf = runTool("qpdf --check " + quote(path));
        EXPECT_EQ(qpdf.exitCode, 0) << qpdf.output;
        if (std::filesystem::exists(ruleChecker())) {
            auto check = runTool("/usr/bin/python3 " + quote(ruleChecker()) + " " + quote(path));
            EXPECT_EQ(check.exitCode, 0) << check.output;
        }
        return path;
    }
};

TEST_F(PdfOutline, EntriesNestByLevelAndOpenTheirPageAtTheirHeight)
{
    // Each inner vector of pages becomes one page's outline entries, given as {title, level, y in
    // px from the page top}; top is the root value the script reports, here the number of level-0
    // entries (the nested A.x/A.y case has one).
    struct Case {
        const char* name;
        std::vector<std::vector<OutlineEntry>> pages;
        std::vector<std::string> expected;
        const char* top;
    };
    // A4 is 841.89 pt high: an entry at 96 px (72 pt) from the top opens at 769.89.
    const std::vector<Case> cases{
        {"groups holding rows over two pages",
         {{{"Jawa Barat", 0, 96}, {"Bandung", 1, 120}, {"Bogor", 1, 144}},
          {{"Jawa Timur", 0, 96}, {"Malang", 1, 200}}},
         {"0|Jawa Barat|0|769.89|-2", "1|Bandung|0|751.89|0", "1|Bogor|0|733.89|0",
          "0|Jawa Timur|1|769.89|-1", "1|Malang|1|691.89|0"},
         "2"},
        {"three levels and back to the top",
         {{{"A", 0, 0}, {"A.1", 1, 0}, {"A.1.a", 2, 0}, {"B", 0, 0}}},
         {"0|A|0|841.89|-1", "1|A.1|0|841.89|-1", "2|A.1.a|0|841.89|0", "0|B|0|841.89|0"},
         "2"},
        {"a skipped level nests under the nearest entry",
         {{{"A", 0, 0}, {"A.x", 2, 0}, {"A.y", 1, 0}}},
         {"0|A|0|841.89|-2", "1|A.x|0|841.89|0", "1|A.y|0|841.89|0"},
         "1"},
        {"an entry deeper than the first has no parent to nest under",
         {{{"x", 1, 0}, {"A", 0, 0}}},
         {"0|x|0|841.89|0", "0|A|0|841.89|0"},
         "2"},
        {"titles outside ASCII and with delimiters",
         {{{"Anggaran (2025) \\ Belanja", 0, 0}, {"Київ", 0, 0}}},
         {"0|Anggaran (2025) \\ Belanja|0|841.89|0", "0|Київ|0|841.89|0"},
         "2"},
    };
    // A fresh report per case, one PreparedPage per inner vector; every case writes the same
    // outline.pdf, so each export replaces the previous one. Worked example: Bandung at 120 px is
    // 90 pt down, so 841.89 - 90 = 751.89.
    for (const auto& c : cases) {
        PreparedReport report;
        for (const auto& entries : c.pages) {
            PreparedPage page;
            page.outline = entries;
            report.pages.push_back(page);
        }
        Facts facts = outlineFacts(checkedPdf(report, "outline.pdf"));
        // Any outline entry at all should make the document open with its outline panel shown.
        EXPECT_EQ(facts.pageMode, "/UseOutlines") << c.name;
        EXPECT_EQ(facts.top, c.top) << c.name;
        EXPECT_EQ(facts.entries, c.expected) << c.name;
    }
}

TEST_F(PdfOutline, ADocumentWithoutEntriesHasNoOutline)
{
    // One page with no outline entries: no PageMode key and no outline root should be written.
    PreparedReport report;
    report.pages.emplace_back();
    Facts facts = outlineFacts(checkedPdf(report, "no-outline.pdf"));
    EXPECT_EQ(facts.pageMode, "");
    EXPECT_EQ(facts.top, "");
    EXPECT_TRUE(facts.entries.empty());
}

TEST_F(PdfOutline, GroupsAndRowsOfAPreparedReportBecomeTheOutline)
{
    // Three rows in two regions, which the fixture template groups by region; the dataset is bound
    // below under the name frxDsReport1.
    auto data = std::make_shared<MemoryDataset>(
        std::vector<FieldInfo>{
            {"region", FieldType::String}, {"city", FieldType::String}, {"n", FieldType::Integer}},
        std::vector<std::vector<Variant>>{{Variant("Jawa Barat"), Variant("Bandung"), Variant(1)},
                                          {Variant("Jawa Barat"), Variant("Bogor"), Variant(2)},
                                          {Variant("Jawa Timur"), Variant("Malang"), Variant(3)}});
    ErrorSink errors;
    model::Report template_ =
        model::loadReportFromFile(std::string(PT_FIXTURES_DIR) + "/layout/nested_totals_ahead.fr3", errors);
    const FormatSettings settings;
    FontLibrary fonts;
    layout::PrepareEnvironment env{
        settings, {{"frxDsReport1", data.get()}}, {}, errors, fonts, DateTime{46000.5}, {}};
    PreparedReport report = layout::prepareReport(template_, env);
    // The message is only streamed when the assertion fails, i.e. when errors holds at least one
    // line.
    ASSERT_TRUE(errors.empty()) << errors.lines().front();

    // Bands start 10 mm below the paper's top (letting 20 px bands follow each other).
    Facts facts = outlineFacts(checkedPdf(report, "prepared-outline.pdf"));
    // Worked number: 10 mm is 28.35 pt, so the first group opens at 841.89 - 28.35 = 813.54; Row 1
    // sits 30 pt (40 px) lower, and each later entry is 45 pt (60 px) below the one before, all on
    // page 0.
    EXPECT_EQ(facts.top, "2");
    EXPECT_EQ(facts.entries, (std::vector<std::string>{"0|Jawa Barat|0|813.54|-2", "1|Row 1|0|783.54|0",
                                                       "1|Row 2|0|738.54|0", "0|Jawa Timur|0|693.54|-1",
                                                       "1|Row 3|0|663.54|0"}));
}

}  // namespace
