// Whole runs while the application works on the same database: the run waits for the
// file, reads its rows and gives the file back, so the application (the real SQLCipher
// 4) commits while the report is still being laid out and exported, and a second report
// started meanwhile prints its file too.

#include "data/data_test_support.h"
#include "data/peer_session.h"
#include "process/program_runner.h"
#include "process/sample_database.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include "support/missing_tool.h"

namespace pt::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;
using pt::data::testing::Peer;
using pt::data::testing::PeerSession;
using pt::data::testing::quoteArg;

// The key reaches writeSampleDatabase through setenv in SetUp, the child through run's
// environment, and every peer process as an argument.
const char* const kKey = "shared-run-key";
// The row count shows up in the checks below: the report's last line reads item=100000, and the
// peer's count is kRows, or kRows + 10 after the insert.
constexpr int kRows = 100000;

// One line per item, its four columns side by side.
const char* const kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <Datasets>
    <item DataSet="frxDsReport1" DataSetName="frxDsReport1"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Height="20" Top="0" Width="718" DataSet="frxDsReport1" DataSetName="frxDsReport1">
      <TfrxMemoView Name="Baris" Left="0" Top="0" Width="150" Height="20" Text="item=[frxDsReport1.&#34;id&#34;]"/>
      <TfrxMemoView Name="Nama" Left="150" Top="0" Width="150" Height="20" Text="[frxDsReport1.&#34;name&#34;]"/>
      <TfrxMemoView Name="Jumlah" Left="300" Top="0" Width="200" Height="20" DisplayFormat.FormatStr="#,##0.00" DisplayFormat.Kind="fkNumeric" HAlign="haRight" Text="[frxDsReport1.&#34;amount&#34;]"/>
      <TfrxMemoView Name="Catatan" Left="500" Top="0" Width="200" Height="20" Text="[frxDsReport1.&#34;note&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// Elapsed time since `start` in fractional seconds, used both as the polling deadline and in the
// measured line.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Whether another process holds the exclusive lock of an SQLite database file: a write
// lock over the engine's shared-lock range.
bool heldExclusively(const std::string& database)
{
    // Uses a separate descriptor of its own. If the file cannot be opened yet, for example before
    // the run creates it, the lock counts as not held.
    const int fd = ::open(database.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    // F_GETLK asks whether a read lock over this range could be placed. It reports back only a
    // conflicting lock, and POSIX record locks never conflict within one process, so only the
    // child's or the peer's locks can show up here.
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000002;  // the shared range after the pending and reserved bytes
    probe.l_len = 510;
    // A failed fcntl counts as not held, the same as no conflicting lock at all.
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type == F_WRLCK;
    ::close(fd);
    return held;
}

class SharedDatabaseRun : public ::testing::Test {
protected:
    // A missing peer fails outright when CI is set; otherwise the test is handed to PT_MISSING.
    // The anggaran row 'B17' matches the /ID_Anggaran:B17 that run() passes. The recursive CTE
    // writes items with ids 1 to kRows, so id 4 gets amount 6.0 and note 'catatan 4'.
    void SetUp() override
    {
        if (!Peer::available()) {
            if (std::getenv("CI"))
                FAIL() << "SQLCipher peer missing in " << Peer::directory();
            PT_MISSING() << "SQLCipher peer not built (scripts/build-sqlcipher-peer)";
        }
        ::setenv("TEVOL_DB_PASSWORD", kKey, 1);
        fs::create_directories(appData() + "/report");
        fs::create_directories(appData() + "/query");
        writeSampleDatabase(
            database(),
            "CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER);"
            "INSERT INTO anggaran VALUES ('B17', 2026);"
            "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT, amount REAL, note TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(kRows) +
                ") INSERT INTO item SELECT i, 'item ' || i, i * 1.5, 'catatan ' || i FROM n;");
        // Only the first query returns the item rows that the template's dataset lays out; the
        // other two return a single constant.
        writeFile(appData() + "/query/R01-q1.sql", "SELECT id, name, amount, note FROM item ORDER BY id");
        writeFile(appData() + "/query/R01-q2.sql", "SELECT 1");
        writeFile(appData() + "/query/R01-q3.sql", "SELECT 1");
        writeFile(appData() + "/report/R01.fr3", kTemplate);
    }

    void TearDown() override { ::unsetenv("TEVOL_DB_PASSWORD"); }

    std::string appData() const { return scratch_ / "data/TEVOL"; }
    std::string database() const { return appData() + "/tevol.db"; }
    // Output goes outside the application folder, under scratch/out, as an .html file.
    std::string output(const std::string& name) const { return scratch_ / ("out/" + name + ".html"); }

    // An absolute FileName with /Output:html; the tests expect the run to print nothing but this
    // path.
    ProgramResult run(const std::string& name) const
    {
        return runProgram({"/ID:R01", "/ID_Anggaran:B17", "/Output:html", "/FileName:" + output(name)},
                          {{"HOME", scratch_ / "home"},
                           {"XDG_DATA_HOME", scratch_ / "data"},
                           {"LC_ALL", "C"},
                           {"PATH", "/usr/bin:/bin"},
                           {"TEVOL_DB_PASSWORD", kKey}});
    }

    // What a fresh peer reads: the count of items and the file's own check.
    std::string peerSees() const
    {
        // A fresh peer process opens the file with the key and prints one row: the count, the
        // highest id and the integrity check. After the insert test that row is
        // [100010,100010,"ok"].
        return Peer::run(kKey,
                         "query " + quoteArg(database()) +
                             " 'SELECT count(*), max(id), (SELECT * FROM pragma_integrity_check) FROM item'")
            .output;
    }

    ScratchDir scratch_;
};

TEST_F(SharedDatabaseRun, TheApplicationCommitsWhileTheReportIsLaidOut)
{
    // The application's process is up before the run starts; it opens the file later.
    PeerSession application(database(), kKey);
    const auto start = Clock::now();
    std::atomic<bool> ended = false;
    double runSeconds = 0;
    ProgramResult result;
    // The run happens on its own thread, so this thread can watch the lock and drive the
    // application at the same time; `ended` stops the polling loop if the run finishes first.
    std::thread report([&] {
        result = run("r");
        runSeconds = secondsSince(start);
        ended = true;
    });
    // The application comes while the run holds the file: it waits, then writes.
    while (!heldExclusively(database()) && !ended && secondsSince(start) < 60)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above polls every 5 ms until the child holds the exclusive lock, the run has ended,
    // or 60 seconds have passed.
    const double lockSeen = secondsSince(start);
    // The peer's open must answer "ok"; the time taken until then shows how long the application
    // waited for the run to give the file back.
    EXPECT_EQ(application.send("open 60000"), "ok");
    const double opened = secondsSince(start);
    EXPECT_EQ(application.send("insert 10"), "ok");
    const double committed = secondsSince(start);
    // Read after the commit but before close, so the check at the end tells whether the
    // application committed while the run was still going.
    const bool runStillGoing = !ended;
    EXPECT_EQ(application.send("close"), "ok");
    // Join before reading `result` and `runSeconds`, which the report thread writes.
    report.join();

    std::printf(
        "[ measured ] %d rows: lock seen at %.2f s, the application opened at %.2f s and committed at "
        "%.2f s, the run ended at %.2f s\n",
        kRows, lockSeen, opened, committed, runSeconds);
    EXPECT_TRUE(runStillGoing) << "the application could write only after the run had ended";
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.lines(), Lines{output("r")});
    const std::string html = readFile(output("r"));
    // Row kRows, the last row the queries returned, is in the HTML; row kRows + 1, the
    // application's first insert, must not be, because it was committed after the queries had read
    // their rows.
    EXPECT_NE(html.find("item=" + std::to_string(kRows) + "<"), std::string::npos);
    EXPECT_EQ(html.find("item=" + std::to_string(kRows + 1) + "<"), std::string::npos)
        << "the report shows a row committed after its queries ran";
    // Ten inserted rows on top of kRows give 100010 for both the count and the highest id, and the
    // file still passes its integrity check.
    EXPECT_EQ(peerSees(), "[" + std::to_string(kRows + 10) + "," + std::to_string(kRows + 10) + ",\"ok\"]\n");
}

TEST_F(SharedDatabaseRun, TwoReportsStartedHalfASecondApartBothPrintTheirFiles)
{
    const auto start = Clock::now();
    ProgramResult first;
    ProgramResult second;
    double firstEnded = 0;
    double secondEnded = 0;
    std::thread one([&] {
        first = run("first");
        firstEnded = secondsSince(start);
    });
    // The second run starts half a second after the first, so both work on the same file at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::thread two([&] {
        second = run("second");
        secondEnded = secondsSince(start);
    });
    one.join();
    two.join();
    std::printf("[ measured ] first run ended at %.2f s, second at %.2f s\n", firstEnded, secondEnded);
    EXPECT_EQ(first.lines(), Lines{output("first")});
    EXPECT_EQ(second.lines(), Lines{output("second")});
    // Neither run changed the data: the peer still sees kRows rows, and the integrity check
    // passes.
    EXPECT_EQ(peerSees(), "[" + std::to_string(kRows) + "," + std::to_string(kRows) + ",\"ok\"]\n");
}

}  // namespace
}  // namespace pt::testing
