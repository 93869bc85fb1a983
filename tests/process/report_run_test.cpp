// Whole runs of the program over a real application folder: an encrypted database made
// by our own connection, query files and a template, through to the output file and
// the printed lines.

#include "process/program_runner.h"
#include "process/sample_database.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <sstream>
#include "support/missing_tool.h"

namespace pt::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// This one key is given to each child and is set in this process while the sample databases are
// written, so the two agree.
const char* const kKey = "process-test-key";

// Budget B17 has year 2025 and three belanja rows. B18 has a NULL year and one row that must never
// appear in a B17 report. skpd supplies the single name that the title reads from the second
// dataset.
const char* const kSchema = R"(
CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER);
INSERT INTO anggaran VALUES ('B17', 2025), ('B18', NULL);
CREATE TABLE belanja (id_anggaran TEXT, program TEXT, uraian TEXT, pagu REAL);
INSERT INTO belanja VALUES
  ('B17', 'Program A', 'Belanja pegawai', 1234567.5),
  ('B17', 'Program A', 'Belanja barang', 1500),
  ('B17', 'Program B', 'Belanja modal', 250000),
  ('B18', 'Program C', 'Lain-lain', 7);
CREATE TABLE skpd (nama TEXT);
INSERT INTO skpd VALUES ('Dinas Pendidikan');
)";

// A report with the budget year in its title, one line per row and a grand total.
const char* const kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <Datasets>
    <item DataSet="frxDsReport1" DataSetName="frxDsReport1"/>
    <item DataSet="frxDsReport2" DataSetName="frxDsReport2"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Top="0" Width="718,1107">
      <TfrxMemoView Name="Judul" Left="0" Top="0" Width="600" Height="20" Text="Anggaran Tahun [tahun] [frxDsReport2.&#34;nama&#34;]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="20" Top="60" Width="718,1107" DataSet="frxDsReport1" DataSetName="frxDsReport1">
      <TfrxMemoView Name="Uraian" Left="0" Top="0" Width="300" Height="20" Text="[frxDsReport1.&#34;uraian&#34;]"/>
      <TfrxMemoView Name="Pagu" Left="300" Top="0" Width="200" Height="20" DisplayFormat.FormatStr="#,##0.00" DisplayFormat.Kind="fkNumeric" HAlign="haRight" Text="[frxDsReport1.&#34;pagu&#34;]"/>
    </TfrxMasterData>
    <TfrxReportSummary Name="ReportSummary1" Height="20" Top="100" Width="718,1107">
      <TfrxMemoView Name="Total" Left="0" Top="0" Width="500" Height="20" Text="Jumlah [SUM(&#60;frxDsReport1.&#34;pagu&#34;&#62;,MasterData1)]"/>
    </TfrxReportSummary>
  </TfrxReportPage>
</TfrxReport>
)";

// Looks the tool up with the shell's `command -v` in this test process's PATH, not in the child's
// restricted PATH. Status 0 means it was found.
bool toolAvailable(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Each test gets a new scratch folder through the scratch_ member. SetUp writes the same
// application folder each time: the database, three queries and the template.
class ReportRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TEVOL_DB_PASSWORD", kKey, 1);  // the key our sample databases get
        fs::create_directories(appData() + "/report");
        fs::create_directories(appData() + "/query");
        writeSampleDatabase(appData() + "/tevol.db", kSchema);
        // Query 1 is bound to the budget id. Its descending pagu order gives pegawai (1234567.5),
        // then modal (250000), then barang (1500).
        writeQuery(1, "SELECT uraian, pagu FROM belanja WHERE id_anggaran = :id ORDER BY pagu DESC");
        // Query 2 feeds the title's frxDsReport2 name.
        writeQuery(2, "SELECT nama FROM skpd");
        writeQuery(3, "SELECT 1 AS satu");
        writeFile(appData() + "/report/R01.fr3", kTemplate);
    }
    // SetUp set the key in this process, so it is removed again here.
    void TearDown() override { ::unsetenv("TEVOL_DB_PASSWORD"); }

    // Matches XDG_DATA_HOME/TEVOL from environment(), so the child reads this folder.
    std::string appData() const { return scratch_ / "data/TEVOL"; }
    // The doubled slash is part of the path that the program prints. Expected error lines compare
    // with it byte for byte. writeQuery's single-slash path names the same file.
    std::string queryPath(int n) const { return appData() + "//query/R01-q" + std::to_string(n) + ".sql"; }
    void writeQuery(int n, const std::string& sql) const
    {
        writeFile(appData() + "/query/R01-q" + std::to_string(n) + ".sql", sql);
    }

    // This is the child's complete environment. LC_ALL=C fixes the locale that the printed date
    // format depends on.
    std::map<std::string, std::string> environment() const
    {
        return {{"HOME", scratch_ / "home"},
                {"XDG_DATA_HOME", scratch_ / "data"},
                {"LC_ALL", "C"},
                {"PATH", "/usr/bin:/bin"},
                {"TEVOL_DB_PASSWORD", kKey}};
    }

    // Runs the program; every outcome ends with exit code 0 and whole CR LF lines.
    ProgramResult run(std::vector<std::string> arguments,
                      std::map<std::string, std::string> extraEnvironment = {},
                      std::size_t fileSizeLimit = 0) const
    {
        // Extra entries override or add to the base environment.
        auto env = environment();
        for (auto& [name, value] : extraEnvironment)
            env[name] = value;
        ProgramResult result = runProgram(arguments, env, fileSizeLimit);
        // Non-fatal checks, so a failed run still reaches the test's own assertions, which show
        // the output.
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.out.ends_with("\r\n")) << result.out;
        return result;
    }

    // No test creates out/, so each run must make it.
    std::string output(const std::string& name) const { return scratch_ / ("out/" + name); }

    ScratchDir scratch_;
};

TEST_F(ReportRun, WritesThePdfAndPrintsItsPathAlone)
{
    // The file name has no extension; the run adds .pdf.
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r")});
    EXPECT_EQ(result.lines(), Lines{output("r.pdf")});
    EXPECT_EQ(result.err, "");
    const std::string pdf = readFile(output("r.pdf"));
    // `substr(0, 16)` shows only the start of a non-PDF file in the failure message.
    EXPECT_TRUE(pdf.starts_with("%PDF-1.7")) << pdf.substr(0, 16);
    if (!toolAvailable("pdftotext"))
        PT_MISSING() << "pdftotext not installed";
    const std::string text = pdfText(output("r.pdf"));
    EXPECT_NE(text.find("Anggaran Tahun 2025 Dinas Pendidikan"), std::string::npos) << text;
    // 1234567.5 under the "#,##0.00" format prints as 1.234.567,50.
    EXPECT_NE(text.find("1.234.567,50"), std::string::npos) << text;  // Indonesian separators
    // These two checks confirm the descending pagu order of query 1.
    EXPECT_LT(text.find("Belanja pegawai"), text.find("Belanja modal"));
    EXPECT_LT(text.find("Belanja modal"), text.find("Belanja barang"));
    EXPECT_EQ(text.find("Lain-lain"), std::string::npos) << "a row of another budget";
}

TEST_F(ReportRun, ACharacterNoFontHasIsDrawnAsAMarkAndReportedWhileThePathStaysLast)
{
    std::string withPrivateUse = kTemplate;
    const std::string title = "Anggaran Tahun [tahun]";
    // Puts a private-use character reference into the title that no installed font covers.
    withPrivateUse.replace(withPrivateUse.find(title), title.size(), "Anggaran &#xE000; Tahun [tahun]");
    writeFile(appData() + "/report/R01.fr3", withPrivateUse);
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("mark")});
    // The warning goes to standard error, so standard output still holds only the path.
    EXPECT_EQ(result.lines(), Lines{output("mark.pdf")});
    EXPECT_NE(
        result.err.find("No installed font has the character U+E000; it is shown as a replacement mark"),
        std::string::npos)
        << result.err;
    if (!toolAvailable("pdftotext"))
        PT_MISSING() << "pdftotext not installed";
    // The mark is U+FFFD's own glyph, and that is what a reader copies out.
    const std::string text = pdfText(output("mark.pdf"));
    EXPECT_NE(text.find("Anggaran \xEF\xBF\xBD Tahun 2025"), std::string::npos) << text;
}

TEST_F(ReportRun, BudgetIdFallsBackToTheAlternativeOption)
{
    // With only ID_Anggaran1 the year is read for it, while the one-parameter query still
    // receives ID_Anggaran, which is empty.
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran1:B17", "/FileName:" + output("r.pdf")});
    // Query 1 gets an empty id, so no belanja row matches. The year still comes from ID_Anggaran1,
    // which is B17.
    EXPECT_EQ(result.lines(), Lines{output("r.pdf")});
    if (!toolAvailable("pdftotext"))
        PT_MISSING() << "pdftotext not installed";
    const std::string text = pdfText(output("r.pdf"));
    EXPECT_NE(text.find("Tahun 2025"), std::string::npos) << text;
    // "Belanja" appears only in rows, so its absence shows that the query matched nothing.
    EXPECT_EQ(text.find("Belanja"), std::string::npos) << text;
}

TEST_F(ReportRun, ARelativeFileNameLandsInTheDefaultOutputFolder)
{
    // A relative name loses its folder part "sub". The file goes to the output folder under the
    // application folder with .pdf added.
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:sub/laporan"});
    const std::string expected = appData() + "/output/laporan.pdf";
    EXPECT_EQ(result.lines(), Lines{expected});
    EXPECT_TRUE(readFile(expected).starts_with("%PDF-"));
}

// One output format run: the /Output value, the /FileName given, the name the run writes and
// prints, and the file's expected start.
struct FormatCase {
    const char* output;
    const char* fileName;
    const char* written;  // the file name the run prints
    std::string magic;    // leading bytes; empty for a file of zero bytes
};

// Readable test names in listings and failure reports.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.output << " " << c.fileName; }

// Reuses the ReportRun fixture for each FormatCase.
class OutputFormats : public ReportRun, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(OutputFormats, WritesTheChosenFormatOrZeroBytes)
{
    const FormatCase& c = GetParam();
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output(c.fileName),
                                      std::string("/Output:") + c.output});
    EXPECT_EQ(result.lines(), Lines{output(c.written)});
    // Fatal, so the file is not read when it was never written.
    ASSERT_TRUE(fs::exists(output(c.written)));
    const std::string bytes = readFile(output(c.written));
    // An empty magic means the format writes a file of zero bytes.
    if (c.magic.empty())
        EXPECT_EQ(bytes.size(), 0u);
    else
        EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic);
}

// "pdf" with the name r.xlsx keeps that name but writes PDF bytes. "PDF" in upper case, "xls" and
// "docx" each produce an empty file under the printed name.
INSTANTIATE_TEST_SUITE_P(
    Formats, OutputFormats,
    ::testing::Values(FormatCase{"pdf", "r", "r.pdf", "%PDF-1.7"},
                      FormatCase{"xlsx", "r", "r.xlsx", "PK\x03\x04"},
                      FormatCase{"jpg", "r", "r.jpg", "\xFF\xD8\xFF"},
                      FormatCase{"html", "r", "r.html", "<!DOCTYPE HTML PUBLIC"},
                      FormatCase{"pdf", "r.xlsx", "r.xlsx", "%PDF-1.7"},  // the extension is kept
                      FormatCase{"PDF", "r", "r.PDF", ""}, FormatCase{"xls", "r.xls", "r.xls", ""},
                      FormatCase{"docx", "r", "r.docx", ""}));

TEST_F(ReportRun, ReplacesALargerExistingFileCompletely)
{
    // A 100000-byte file already sits at the target. The empty PDF-format output must truncate it
    // to zero, not leave the old bytes.
    writeFile(output("r.PDF"), std::string(100000, 'Z'));
    const ProgramResult result =
        run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r"), "/Output:PDF"});
    EXPECT_EQ(result.lines(), Lines{output("r.PDF")});
    EXPECT_EQ(fs::file_size(output("r.PDF")), 0u);

    // A 5000000-byte file of 'Z' is overwritten by a smaller PDF. Both the size check and the
    // absence of "ZZZZ" show that no old tail remains.
    writeFile(output("big.pdf"), std::string(5000000, 'Z'));
    run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("big.pdf")});
    const std::string bytes = readFile(output("big.pdf"));
    EXPECT_LT(bytes.size(), 5000000u);
    EXPECT_TRUE(bytes.starts_with("%PDF-1.7"));
    EXPECT_EQ(bytes.find("ZZZZ"), std::string::npos);
}

TEST_F(ReportRun, AFileThatCannotBeCreatedPrintsTheCreateErrorInsteadOfThePath)
{
    // A folder at the target path makes creating the file fail.
    fs::create_directories(output("taken.pdf"));  // a folder where the file should go
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("taken.pdf")});
    // The error line takes the place of the path, and the exit code is still 0 (checked in run).
    EXPECT_EQ(result.lines(),
              Lines{"EFCreateError: Cannot create file \"" + output("taken.pdf") + "\". File exists"});
    // The folder is left as it was.
    EXPECT_TRUE(fs::is_directory(output("taken.pdf")));
}

TEST_F(ReportRun, AWriteThatFailsPartWayIsNoSuccess)
{
    // A long report whose PDF outgrows the file-size limit, so the write stops part-way
    // as on a full disk. The limit leaves room for the database's shared-memory file.
    writeQuery(1,
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
               "SELECT 'baris ' || i AS uraian, i * 1.5 AS pagu FROM n");
    // 65536 bytes is passed to runProgram as RLIMIT_FSIZE for the child. 3000 rows make the PDF
    // larger than that.
    const std::size_t limit = 65536;
    const ProgramResult result =
        run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf")}, {}, limit);
    // The run prints a write error instead of the path, and the partial file is removed.
    EXPECT_EQ(result.lines(),
              Lines{"EWriteError: Cannot write file \"" + output("r.pdf") + "\". File too large"});
    EXPECT_FALSE(fs::exists(output("r.pdf")));

    // The same run without the limit writes more than the limit: the failure was real.
    const ProgramResult unlimited = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf")});
    EXPECT_EQ(unlimited.lines(), Lines{output("r.pdf")});
    // Without the limit, the file exceeds 65536 bytes, so the limit is what stopped the first run.
    EXPECT_GT(fs::file_size(output("r.pdf")), limit);
}

// The parameter is the number of the query that fails.
class FailingQuery : public ReportRun, public ::testing::WithParamInterface<int> {};

TEST_P(FailingQuery, PrintsTheQueryFileAndTheErrorAndWritesNothing)
{
    const int n = GetParam();
    // Query n reads a missing table.
    writeQuery(n, "SELECT * FROM tidak_ada");
    // For n = 1 or 2, the following query gets text that is not SQL; the expected two lines show
    // that it is never run. For n = 3 there is no query 4, so query 1 is replaced by "SELECT 1".
    writeQuery(n + 1 <= 3 ? n + 1 : 1, n + 1 <= 3 ? "this is not read" : "SELECT 1");
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf")});
    const Lines lines = result.lines();
    // Two lines (the query header and its error) and no path line.
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_EQ(lines[0], "Error Query " + std::to_string(n) + " -> Load File Query: " + queryPath(n));
    EXPECT_TRUE(lines[1].starts_with("ESQLiteNativeException: ")) << lines[1];
    EXPECT_NE(lines[1].find("no such table: tidak_ada"), std::string::npos) << lines[1];
    EXPECT_FALSE(fs::exists(output("r.pdf")));
}

INSTANTIATE_TEST_SUITE_P(Queries, FailingQuery, ::testing::Values(1, 2, 3));

TEST_F(ReportRun, AMissingQueryFileIsATopLevelError)
{
    // Without query 2, the error is a file-open error for that path, not a query error.
    fs::remove(appData() + "/query/R01-q2.sql");
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf")});
    ASSERT_EQ(result.lines().size(), 1u) << result.out;
    // After the path comes the system's message, which is not compared.
    EXPECT_TRUE(result.lines()[0].starts_with("EFOpenError: Cannot open file \"" + queryPath(2) + "\". "))
        << result.lines()[0];
    EXPECT_FALSE(fs::exists(output("r.pdf")));
}

TEST_F(ReportRun, AFailedConnectionIsPrintedAndTheRunGoesOn)
{
    // A database under another key: the connect fails, the year stays empty, and the
    // first query's automatic connect fails again as that query's error.
    writeFile(scratch_ / "other.db", "");
    fs::remove(scratch_ / "other.db");
    ::setenv("TEVOL_DB_PASSWORD", "another-key", 1);
    writeSampleDatabase(scratch_ / "other.db",
                        "CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER);");
    ::setenv("TEVOL_DB_PASSWORD", kKey, 1);

    const ProgramResult result = run(
        {"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf"), "/DB:" + (scratch_ / "other.db")});
    const Lines lines = result.lines();
    // Three lines: the connection error, then query 1's header, then its error from the failed
    // automatic connect. There is no path line.
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_TRUE(lines[0].starts_with("ESQLiteNativeException: ")) << lines[0];
    EXPECT_EQ(lines[1], "Error Query 1 -> Load File Query: " + queryPath(1));
    EXPECT_TRUE(lines[2].starts_with("ESQLiteNativeException: ")) << lines[2];
}

TEST_F(ReportRun, AFailedConnectionComesBeforePathReportNotFound)
{
    // Calls runProgram directly with XDG_DATA_HOME pointing to a missing folder, and with no PATH
    // or LC_ALL. The exit code is checked here instead of in run().
    const ProgramResult result = runProgram(
        {"/ID:R01", "/ID_Anggaran:B17", "/FileName:r"},
        {{"XDG_DATA_HOME", scratch_ / "nowhere"}, {"HOME", scratch_ / "home"}, {"TEVOL_DB_PASSWORD", kKey}});
    EXPECT_EQ(result.exitCode, 0);
    const Lines lines = result.lines();
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_TRUE(lines[0].starts_with("ESQLiteNativeException: ")) << lines[0];
    // The connection error is printed before the missing report folder is reported.
    EXPECT_EQ(lines[1], "Path report not found");
}

TEST_F(ReportRun, AFailedYearLookupEndsTheRunBeforeTheFolders)
{
    // A database without the anggaran table makes the year lookup fail.
    fs::remove(appData() + "/tevol.db");
    writeSampleDatabase(appData() + "/tevol.db", "CREATE TABLE lain (x INTEGER);");
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf")});
    const Lines lines = result.lines();
    ASSERT_EQ(lines.size(), 1u) << result.out;
    EXPECT_TRUE(lines[0].starts_with("ESQLiteNativeException: ")) << lines[0];
    EXPECT_NE(lines[0].find("no such table: anggaran"), std::string::npos) << lines[0];
    // The run stops before it creates any output folder, so out/ never appears.
    EXPECT_FALSE(fs::exists(scratch_ / "out"));
}

TEST_F(ReportRun, AMissingTemplateGivesTheEmptyReportsFileQuietly)
{
    // Without a template, the run still writes a PDF and prints its path, with nothing on standard
    // error.
    fs::remove(appData() + "/report/R01.fr3");
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf")});
    EXPECT_EQ(result.lines(), Lines{output("r.pdf")});
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(readFile(output("r.pdf")).starts_with("%PDF-1.7"));
}

TEST_F(ReportRun, TemplateErrorsAreShownAndTheRunGoesOn)
{
    std::string broken = kTemplate;
    // A replace of length zero inserts a fourth dataset entry before </Datasets> without removing
    // anything.
    broken.replace(broken.find("</Datasets>"), 0,
                   "<item DataSet=\"frxDsReport4\" DataSetName=\"frxDsReport4\"/>");
    writeFile(appData() + "/report/R01.fr3", broken);
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf")});
    EXPECT_EQ(result.lines(), Lines{output("r.pdf")});
    // The header is matched exactly as the program writes it, including its spelling.
    EXPECT_NE(result.err.find("The following error(s) have occured:\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("frxDsReport4"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::exists(output("r.pdf")));
}

TEST_F(ReportRun, TheRunsBudgetYearReplacesTheTemplatesOwnTahun)
{
    std::string own = kTemplate;
    // Inserts a template variable TAHUN with the value 1999 before the first page.
    own.replace(own.find("<TfrxReportPage"), 0,
                "<Variables><item Name=\"TAHUN\" Value=\"1999\"/></Variables>\n  ");
    writeFile(appData() + "/report/R01.fr3", own);
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf")});
    EXPECT_EQ(result.lines(), Lines{output("r.pdf")});
    EXPECT_EQ(result.err, "");
    if (!toolAvailable("pdftotext"))
        PT_MISSING() << "pdftotext not installed";
    const std::string text = pdfText(output("r.pdf"));
    EXPECT_NE(text.find("Anggaran Tahun 2025"), std::string::npos) << text;
    // The run's year 2025 replaces the template's 1999 everywhere.
    EXPECT_EQ(text.find("1999"), std::string::npos) << text;
}

TEST_F(ReportRun, AWatermarkNameTakenByTheTemplateIsShownAndTheRunGoesOn)
{
    std::string taken = kTemplate;
    // Inserts a memo named wtrMark1 before the title memo. With /IsDraft:1 this name collides with
    // the run's own watermark.
    taken.replace(taken.find("<TfrxMemoView Name=\"Judul\""), 0,
                  "<TfrxMemoView Name=\"wtrMark1\" Left=\"600\" Top=\"0\" Width=\"100\" Height=\"20\" "
                  "Text=\"x\"/>\n      ");
    writeFile(appData() + "/report/R01.fr3", taken);
    const ProgramResult result =
        run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf"), "/IsDraft:1"});
    EXPECT_EQ(result.lines(), Lines{output("r.pdf")});
    EXPECT_NE(result.err.find("The following error(s) have occured:\nDuplicate name"), std::string::npos)
        << result.err;
    EXPECT_TRUE(readFile(output("r.pdf")).starts_with("%PDF-1.7"));
}

TEST_F(ReportRun, ATemplateThatCannotBeReadIsATopLevelError)
{
    fs::remove(appData() + "/report/R01.fr3");
    // A folder at the template path exists but cannot be opened as a file.
    fs::create_directories(appData() + "/report/R01.fr3");  // exists, cannot be read as a file
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf")});
    ASSERT_EQ(result.lines().size(), 1u) << result.out;
    // The doubled slash is part of the path as the program prints it.
    EXPECT_TRUE(result.lines()[0].starts_with("EFOpenError: Cannot open file \"" + appData() +
                                              "//report/R01.fr3\". "))
        << result.lines()[0];
    EXPECT_FALSE(fs::exists(output("r.pdf")));
}

TEST_F(ReportRun, SameInputAndSourceDateEpochGiveTheSameBytes)
{
    // Two draft runs with the same SOURCE_DATE_EPOCH write to different file names. Their bytes
    // must still be equal, so the file name cannot reach the content.
    const std::map<std::string, std::string> epoch{{"SOURCE_DATE_EPOCH", "1750000000"}};
    run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("a.pdf"), "/IsDraft:1"}, epoch);
    run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("b.pdf"), "/IsDraft:1"}, epoch);
    const std::string first = readFile(output("a.pdf"));
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, readFile(output("b.pdf")));
}

// The PDF's objects as text: qpdf writes them uncompressed and outside object streams.
std::string pdfObjectsText(const std::string& pdf)
{
    test::ScratchDir scratch;
    const test::CommandResult result =
        test::runCommand("qpdf --qdf --object-streams=disable " + test::shellQuote(pdf) + " " +
                         test::shellQuote(scratch / "out.pdf"));
    // A failing qpdf reports its output. The returned text is then whatever was written, possibly
    // empty.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return test::readFile(scratch / "out.pdf");
}

// Today's date as the run prints it under LC_ALL=C (dd/mm/yyyy), in local time.
std::string localDateText(std::time_t at)
{
    std::tm local{};
    // localtime_r uses this process's time zone.
    localtime_r(&at, &local);
    // "dd/mm/yyyy" is 10 characters plus the terminating NUL, which fits in 16.
    char text[16];
    std::strftime(text, sizeof text, "%d/%m/%Y", &local);
    return text;
}

TEST_F(ReportRun, SourceDateEpochSetsThePdfDatesButNotWhatTheReportPrints)
{
    if (!toolAvailable("pdftotext") || !toolAvailable("qpdf"))
        PT_MISSING() << "pdftotext or qpdf not installed";
    std::string clock = kTemplate;
    clock.replace(clock.find("<TfrxMemoView Name=\"Judul\""), 0,
                  "<TfrxMemoView Name=\"Dicetak\" Left=\"0\" Top=\"20\" Width=\"300\" Height=\"20\""
                  " Text=\"Dicetak [Date] pukul [Time]\"/>\n      ");
    writeFile(appData() + "/report/R01.fr3", clock);

    // `before` and `after` bracket all three runs, so a run that crosses midnight still matches
    // one of the two dates.
    const std::time_t before = std::time(nullptr);
    // 86400 seconds is one day after the epoch, which gives the 1970-01-02 dates checked below.
    run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("epoch.pdf")},
        {{"SOURCE_DATE_EPOCH", "86400"}});
    run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("later.pdf")},
        {{"SOURCE_DATE_EPOCH", "1750000000"}});
    // The third run has no SOURCE_DATE_EPOCH at all.
    run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("clock.pdf")});
    const std::time_t after = std::time(nullptr);

    // The file dates follow SOURCE_DATE_EPOCH, in the information dictionary and the XMP.
    const std::string epoch = pdfObjectsText(output("epoch.pdf")),
                      later = pdfObjectsText(output("later.pdf"));
    EXPECT_NE(epoch.find("/CreationDate (D:19700102000000+00'00')"), std::string::npos);
    EXPECT_NE(epoch.find("/ModDate (D:19700102000000+00'00')"), std::string::npos);
    EXPECT_NE(epoch.find("<xmp:CreateDate>1970-01-02T00:00:00+00:00</xmp:CreateDate>"), std::string::npos);
    EXPECT_NE(later.find("/CreationDate (D:20250615150640+00'00')"), std::string::npos);
    EXPECT_NE(later.find("<xmp:ModifyDate>2025-06-15T15:06:40+00:00</xmp:ModifyDate>"), std::string::npos);

    // What the report prints is the run's own clock: today, and a time of day.
    const std::regex printed(R"(Dicetak (\d\d/\d\d/\d{4}) pukul (\d\d:\d\d:\d\d))");
    for (const char* file : {"epoch.pdf", "later.pdf", "clock.pdf"}) {
        SCOPED_TRACE(file);
        const std::string text = pdfText(output(file));
        std::smatch match;
        ASSERT_TRUE(std::regex_search(text, match, printed)) << text;
        // All three files print today's date, even the two with SOURCE_DATE_EPOCH set.
        EXPECT_TRUE(match[1] == localDateText(before) || match[1] == localDateText(after)) << match[1];
    }
}

TEST_F(ReportRun, EveryPageOfADraftStartsWithTheWatermark)
{
    // The watermark check runs a Python script that needs pikepdf.
    if (std::system("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") != 0)
        PT_MISSING() << "python3-pikepdf not installed";
    // Enough rows for three pages.
    writeQuery(1,
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
               "SELECT 'baris ' || i AS uraian, i * 1.5 AS pagu FROM n");
    // Runs watermark_order.py on one PDF and returns its report, one line per page.
    auto pages = [&](const std::string& pdf) {
        ScratchDir scratch;
        const std::string report = scratch / "pages.txt";
        // PT_SOURCE_DIR joins the literal at compile time. Each path is wrapped in single quotes
        // for the shell.
        const std::string command = "/usr/bin/python3 '" PT_SOURCE_DIR
                                    "/tests/process/watermark_order.py' '" +
                                    pdf + "' > '" + report + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        Lines lines;
        std::istringstream in(readFile(report));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    // "ya" counts as a draft and "0" does not.
    run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("draft.pdf"), "/IsDraft:ya"});
    run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("final.pdf"), "/IsDraft:0"});
    const Lines draft = pages(output("draft.pdf"));
    // In the draft, each of the three pages begins with its one watermark. The final report has no
    // watermark on any page.
    EXPECT_EQ(draft, Lines(3, "first=watermark count=1"));
    const Lines final = pages(output("final.pdf"));
    EXPECT_EQ(final, Lines(3, "first=other count=0"));
}

TEST_F(ReportRun, TextWithCombiningMarksReachesEveryFormat)
{
    // A decomposed e acute, Hebrew with points, Devanagari with a conjunct.
    writeQuery(1,
               "SELECT 'Cafe' || char(769) AS uraian, 1 AS pagu UNION ALL "
               "SELECT char(1513, 1473, 1464, 1500, 1493, 1465, 1501), 2 UNION ALL "
               "SELECT char(2344, 2350, 2360, 2381, 2340, 2375), 3");
    // Each format must print its path, write nothing to standard error and produce a non-empty
    // file.
    for (const char* format : {"pdf", "xlsx", "html", "jpg"}) {
        SCOPED_TRACE(format);
        const std::string file = output(std::string("marks.") + format);
        const ProgramResult result =
            run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + file, std::string("/Output:") + format});
        EXPECT_EQ(result.lines(), Lines{file});
        EXPECT_EQ(result.err, "");
        EXPECT_GT(fs::file_size(file), 0u);
    }
    if (!toolAvailable("pdftotext"))
        PT_MISSING() << "pdftotext not installed";
    // Only the plain "Caf" prefix is searched, because the combining mark after it is not
    // compared.
    EXPECT_NE(pdfText(output("marks.pdf")).find("Caf"), std::string::npos);
}

TEST_F(ReportRun, AScriptThatNeverEndsStopsWithAnErrorAndTheRunGoesOn)
{
    std::string endless = kTemplate;
    // Replaces the empty script with a loop that never ends.
    const std::string script = "ScriptText.Text=\"begin&#13;&#10;end.\"";
    // The replacement text uses no character references.
    endless.replace(endless.find(script), script.size(), "ScriptText.Text=\"begin while true do ; end.\"");
    writeFile(appData() + "/report/R01.fr3", endless);
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf")});
    EXPECT_EQ(result.lines(), Lines{output("r.pdf")});
    // The budget: the fixed part and an allowance for each of the report's rows.
    EXPECT_NE(result.err.find("The following error(s) have occured:\nPreparation stopped after 5000"),
              std::string::npos)
        << result.err;
    // The step count between the two checked pieces is not compared.
    EXPECT_NE(result.err.find(" steps (script statements"), std::string::npos) << result.err;
    // The run still writes the file after preparation was stopped.
    EXPECT_TRUE(fs::exists(output("r.pdf")));
}

// A listing of many pages followed by a second report page: 400 rows of 120 px fill
// about fifty A4 pages, then comes a page of `lastPaper` mm a side. The row numbered
// `failingRow` divides by zero (0: none does).
std::string longListing(int lastPaper, int failingRow)
{
    // The second page's paper width and height are both `lastPaper` millimetres.
    const std::string last = std::to_string(lastPaper);
    const std::string row =
        failingRow == 0 ? "[Line#]" : "[10 div (" + std::to_string(failingRow) + " - &#60;Line#&#62;)]";
    // The first page lists frxDsReport1. The second page has only a title, "Selesai".
    return R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <Datasets>
    <item DataSet="frxDsReport1" DataSetName="frxDsReport1"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Height="120" Top="20" Width="718,1107" DataSet="frxDsReport1" DataSetName="frxDsReport1">
      <TfrxMemoView Name="Uraian" Left="0" Top="0" Width="300" Height="20" Text="[frxDsReport1.&#34;uraian&#34;] )" +
           row + R"("/>
    </TfrxMasterData>
  </TfrxReportPage>
  <TfrxReportPage Name="Page2" PaperWidth=")" +
           last + R"(" PaperHeight=")" + last +
           R"(" PaperSize="256" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle2" Height="40" Top="0" Width="300">
      <TfrxMemoView Name="Penutup" Left="0" Top="0" Width="300" Height="20" Text="Selesai"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";
}

// With 120-pixel rows, these 400 rows fill the long listing that longListing describes.
const char* const kFourHundredRows =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
    "SELECT 'baris ' || i AS uraian, i * 1.5 AS pagu FROM n";

TEST_F(ReportRun, AWriterFailingOnALatePageIsShownAndGivesNoBytes)
{
    // 9000 mm: 34016 pixels a side at 96 dpi, past what cairo draws. The pages before it
    // were exported while the rest were prepared.
    writeQuery(1, kFourHundredRows);
    // Page 2 is 9000 mm a side.
    writeFile(appData() + "/report/R01.fr3", longListing(9000, 0));
    // A draft and a final run must fail the same way.
    for (const char* draft : {"0", "1"}) {
        SCOPED_TRACE(draft);
        const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.jpg"),
                                          "/Output:jpg", std::string("/IsDraft:") + draft});
        // The error goes to standard error; standard output still holds only the path.
        EXPECT_EQ(result.lines(), Lines{output("r.jpg")});
        EXPECT_NE(
            result.err.find(
                "The following error(s) have occured:\nCannot create a page image of 34016 x 34016 pixels"),
            std::string::npos)
            << result.err;
        // The file is left at zero bytes, even though earlier pages had already been exported.
        EXPECT_EQ(fs::file_size(output("r.jpg")), 0u);
    }
}

// The output format and the row that divides by zero.
struct LongRunCase {
    const char* format;
    int failingRow;
};

void PrintTo(const LongRunCase& c, std::ostream* os) { *os << c.format << ", row " << c.failingRow; }

class LongReportRun : public ReportRun, public ::testing::WithParamInterface<LongRunCase> {};

TEST_P(LongReportRun, ADraftGivesTheSameFileAsTheFinalReportWhenPreparationFails)
{
    // A draft whose preparation fails is prepared again and exported without watermark:
    // the file and the errors shown are those of the final report.
    writeQuery(1, kFourHundredRows);
    // A 210 mm second page is small enough for the writers, so the only failure is the division in
    // the chosen row.
    writeFile(appData() + "/report/R01.fr3", longListing(210, GetParam().failingRow));
    const std::map<std::string, std::string> epoch{{"SOURCE_DATE_EPOCH", "1750000000"}};
    const std::string format = GetParam().format;
    // Index 0 is the final run and index 1 is the draft.
    std::string shown[2], bytes[2];
    for (int draft = 0; draft < 2; ++draft) {
        const std::string file = output("r" + std::to_string(draft) + "." + format);
        const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + file,
                                          "/Output:" + format, "/IsDraft:" + std::to_string(draft)},
                                         epoch);
        EXPECT_EQ(result.lines(), Lines{file});
        shown[draft] = result.err;
        bytes[draft] = readFile(file);
    }
    // The division error names the memo that failed, Uraian.
    EXPECT_NE(shown[0].find("Uraian: Division by zero"), std::string::npos) << shown[0];
    // The draft shows exactly the final report's errors.
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_FALSE(bytes[0].empty());
    // A plain boolean check, so a mismatch prints the short message instead of both files.
    EXPECT_TRUE(bytes[1] == bytes[0]) << "the draft's file differs from the final report's";
}

// The failing row differs per format: 390, 200 and 300.
INSTANTIATE_TEST_SUITE_P(Formats, LongReportRun,
                         ::testing::Values(LongRunCase{"pdf", 390}, LongRunCase{"html", 200},
                                           LongRunCase{"xlsx", 300}));

TEST_F(ReportRun, AnUnreadableTemplateYieldsToTheErrorsThatComeFirst)
{
    // The template is read while the database is opened; its error waits for its turn.
    fs::remove(appData() + "/report/R01.fr3");
    // The template path is a folder, so it cannot be read as a file.
    fs::create_directories(appData() + "/report/R01.fr3");
    {
        SCOPED_TRACE("a failing query");
        // The failing query 2 is reported before the template error, and only those two lines are
        // printed.
        writeQuery(2, "SELECT * FROM tidak_ada");
        const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf")});
        const Lines lines = result.lines();
        ASSERT_EQ(lines.size(), 2u) << result.out;
        EXPECT_EQ(lines[0], "Error Query 2 -> Load File Query: " + queryPath(2));
        EXPECT_NE(lines[1].find("no such table: tidak_ada"), std::string::npos) << lines[1];
    }
    {
        SCOPED_TRACE("a failed year lookup");
        // Query 2 is still broken, but the failed year lookup comes before both it and the
        // template. Its single line is the whole output.
        fs::remove(appData() + "/tevol.db");
        writeSampleDatabase(appData() + "/tevol.db", "CREATE TABLE lain (x INTEGER);");
        const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf")});
        const Lines lines = result.lines();
        ASSERT_EQ(lines.size(), 1u) << result.out;
        EXPECT_NE(lines[0].find("no such table: anggaran"), std::string::npos) << lines[0];
    }
}

}  // namespace
}  // namespace pt::testing
