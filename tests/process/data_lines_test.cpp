// The database and query lines of whole runs: binding shapes as the report shows them,
// the parameter-count failures, files of the real SQLCipher 4 (hot WAL included), and
// a key that never shows in what the program prints.

#include "data/data_test_support.h"
#include "process/program_runner.h"
#include "process/sample_database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include "support/missing_tool.h"

namespace pt::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using pt::data::testing::Peer;
using pt::data::testing::quoteArg;

// The key contains a single quote, and run() checks after every run that it appears in neither
// stdout nor stderr.
const char* const kKey = "data-lines-key-'7";

// One line per row of query 1, its four columns side by side, under the budget year.
const char* const kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <Datasets>
    <item DataSet="frxDsReport1" DataSetName="frxDsReport1"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Top="0" Width="718">
      <TfrxMemoView Name="Judul" Left="0" Top="0" Width="600" Height="20" Text="Tahun=[tahun]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="20" Top="60" Width="718" DataSet="frxDsReport1" DataSetName="frxDsReport1">
      <TfrxMemoView Name="Baris" Left="0" Top="0" Width="700" Height="20" Text="v=[frxDsReport1.&#34;v1&#34;]/[frxDsReport1.&#34;v2&#34;]/[frxDsReport1.&#34;v3&#34;]/[frxDsReport1.&#34;v4&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// Each test gets its own scratch folder with a sample database, three query files for report R01
// and its template, so a test rewrites only the file it is about.
class DataLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TEVOL_DB_PASSWORD", kKey, 1);
        fs::create_directories(appData() + "/report");
        fs::create_directories(appData() + "/query");
        // Two budgets with different years show which row a run chose: B17 prints Tahun=2026 in
        // the template's title and A1 prints Tahun=1999.
        writeSampleDatabase(appData() + "/tevol.db",
                            "CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER);"
                            "INSERT INTO anggaran VALUES ('B17', 2026), ('A1', 1999);");
        // Query 1 names the four columns v1 to v4 that the template's data line prints; queries 2
        // and 3 stay plain, so only a test that rewrites them fails there.
        writeQuery(1, "SELECT 'a' AS v1, 'b' AS v2, 'c' AS v3, 'd' AS v4");
        writeQuery(2, "SELECT 1");
        writeQuery(3, "SELECT 1");
        writeFile(appData() + "/report/R01.fr3", kTemplate);
    }
    void TearDown() override { ::unsetenv("TEVOL_DB_PASSWORD"); }

    std::string appData() const { return scratch_ / "data/TEVOL"; }
    // The doubled slash matches the path as the program prints it in its Error Query lines, while
    // writeQuery writes the same file through a single slash.
    std::string queryPath(int n) const { return appData() + "//query/R01-q" + std::to_string(n) + ".sql"; }
    void writeQuery(int n, const std::string& sql) const
    {
        writeFile(appData() + "/query/R01-q" + std::to_string(n) + ".sql", sql);
    }
    std::string output() const { return scratch_ / "out/r.pdf"; }

    // The output argument always goes last. Every run must exit with 0 and must not print the key
    // it was given, even a wrong one such as not-the-key.
    ProgramResult run(std::vector<std::string> arguments, const std::string& key = kKey) const
    {
        arguments.push_back("/FileName:" + output());
        ProgramResult result = runProgram(arguments, {{"HOME", scratch_ / "home"},
                                                      {"XDG_DATA_HOME", scratch_ / "data"},
                                                      {"LC_ALL", "C"},
                                                      {"PATH", "/usr/bin:/bin"},
                                                      {"TEVOL_DB_PASSWORD", key}});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out.find(key), std::string::npos) << "the key was printed";
        EXPECT_EQ(result.err.find(key), std::string::npos) << "the key was printed";
        return result;
    }

    // The report's text after a run that must have written it.
    std::string reportText(const ProgramResult& result) const
    {
        // A written report shows as exactly one printed line, the output path; only then is its
        // raw PDF text read.
        EXPECT_EQ(result.lines(), Lines{output()});
        return pdfText(output(), PdfTextLayout::Raw);
    }

    ScratchDir scratch_;
};

// The expected rows show how values bind by parameter count. One parameter, even used twice as :x,
// gets /ID_Anggaran, and it stays empty when only /ID_Anggaran1 is given. With :a, :b and :A, the
// values are /ID_Anggaran, /ID_Periode and /ID_Anggaran again. With four parameters, in order of
// appearance the first ? gets A1, :q gets A2, :r gets A3 and the last ? gets A4, so v1 to v4 print
// A4/A3/A2/A1.
TEST_F(DataLines, QueriesGetTheirValuesByTheNumberOfParameters)
{
    const struct {
        std::string sql;
        std::vector<std::string> arguments;
        std::string row;
    } cases[] = {
        {"SELECT :x AS v1, :x AS v2, '-' AS v3, '-' AS v4", {"/ID_Anggaran:B17"}, "v=B17/B17/-/-"},
        {"SELECT :x AS v1, '-' AS v2, '-' AS v3, '-' AS v4", {"/ID_Anggaran1:A1"}, "v=/-/-/-"},
        {"SELECT :a AS v1, :b AS v2, :A AS v3, '-' AS v4",
         {"/ID_Anggaran:B17", "/ID_Periode:P3"},
         "v=B17/P3/B17/-"},
        {"SELECT ? AS v4, :q AS v3, :r AS v2, ? AS v1",
         {"/ID_Anggaran:B17", "/ID_Anggaran1:A1", "/ID_Anggaran2:A2", "/ID_Anggaran3:A3", "/ID_Anggaran4:A4",
          "/ID_Anggaran5:A5", "/ID_Periode:P3"},
         "v=A4/A3/A2/A1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        writeQuery(1, c.sql);
        std::vector<std::string> arguments{"/ID:R01"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const std::string text = reportText(run(arguments));
        EXPECT_NE(text.find(c.row), std::string::npos) << text;
        // The title year follows the budget named by the first argument: A1 gives 1999 and B17
        // gives 2026.
        const std::string year = c.arguments[0] == "/ID_Anggaran1:A1" ? "Tahun=1999" : "Tahun=2026";
        EXPECT_NE(text.find(year), std::string::npos) << text;
    }
}

// Three parameters in query 2 end the run with that single line, with no Error Query line before
// it and no report written.
TEST_F(DataLines, ThreeParametersEndTheRunWithTheRangeLineAlone)
{
    writeQuery(2, "SELECT :a, :b, :c");
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17"});
    EXPECT_EQ(result.lines(), Lines{"EArgumentOutOfRangeException: Argument out of range"});
    EXPECT_FALSE(fs::exists(output()));
}

// Five parameters in query 3 give two lines, the query's path and then the EFDException, and no
// report is written.
TEST_F(DataLines, MoreThanFourParametersFailWhenTheQueryOpens)
{
    writeQuery(3, "SELECT :a, :b, :c, :d, :e");
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17"});
    const Lines lines = result.lines();
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_EQ(lines[0], "Error Query 3 -> Load File Query: " + queryPath(3));
    EXPECT_TRUE(lines[1].starts_with("EFDException: ")) << lines[1];
    EXPECT_FALSE(fs::exists(output()));
}

// A wrong key still exits with 0. The run prints one connect error, then query 1 fails with its
// two lines.
TEST_F(DataLines, WrongKeyPrintsOneConnectLineAndTheRunGoesOn)
{
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17"}, "not-the-key");
    EXPECT_EQ(result.lines(),
              (Lines{"ESQLiteNativeException: [FireDAC][Phys][SQLite] ERROR: file is not a database",
                     "Error Query 1 -> Load File Query: " + queryPath(1),
                     "ESQLiteNativeException: [FireDAC][Phys][SQLite] ERROR: file is not a database"}));
}

TEST_F(DataLines, APeerDatabaseWithAHotWalIsReportedWholeAndKeptWhole)
{
    // Without the peer, the test fails when CI is set in the environment and is otherwise marked
    // missing.
    if (!Peer::available()) {
        if (std::getenv("CI"))
            FAIL() << "SQLCipher peer missing in " << Peer::directory();
        PT_MISSING() << "SQLCipher peer not built (scripts/build-sqlcipher-peer)";
    }
    const std::string database = scratch_ / "peer.db";
    // The peer writes its own database under the same key and leaves a hot WAL beside it, which
    // the next assertion requires before the run.
    const auto created = Peer::run(kKey, "create " + quoteArg(database) + " 1500 hot-wal");
    ASSERT_EQ(created.status, 0) << created.output;
    ASSERT_TRUE(fs::exists(database + "-wal"));

    writeQuery(1,
               "SELECT count(*) AS v1, max(id) AS v2, sum(amount) AS v3, max(name) AS v4 FROM item "
               "WHERE :budget = 'B17'");
    // The /DB argument points the run at the peer's file rather than the fixture's database, which
    // is why the title year is 2024.
    const std::string text = reportText(run({"/ID:R01", "/ID_Anggaran:B17", "/DB:" + database}));
    EXPECT_NE(text.find("Tahun=2024"), std::string::npos) << text;
    EXPECT_NE(text.find("v=1500/1500/"), std::string::npos) << text;
    EXPECT_NE(text.find("/item 999"), std::string::npos) << text;

    // After the run, the WAL must have been folded into the main file, and the peer must still
    // read 1500 rows with 1500 as the largest id.
    EXPECT_FALSE(fs::exists(database + "-wal")) << "the WAL was not taken into the file";
    EXPECT_EQ(Peer::run(kKey, "query " + quoteArg(database) + " 'SELECT count(*), max(id) FROM item'").output,
              "[1500,1500]\n");
}

}  // namespace
}  // namespace pt::testing
