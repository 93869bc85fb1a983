// Inputs that are no report: a query file or template that is a FIFO, a device or too
// large, queries that write or never end, and a live application holding the database.
// Each run ends with its one line (or the two "Error Query" lines), exit code 0, no
// output file, and within a 2 GiB address space.

#include "data/data_test_support.h"
#include "data/database.h"
#include "data/peer_session.h"
#include "process/program_runner.h"
#include "process/sample_database.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace pt::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Besides SetUp's setenv, each child gets the key only through the environment list built in
// run().
const char* const kKey = "hostile-key-'1";
// 2 << 30 bytes is 2 GiB, used as both the soft and the hard RLIMIT_AS of every child that run()
// starts.
constexpr rlim_t kAddressSpace = rlim_t{2} << 30;

// Prints column v of query 1, one line per row, with no title and no script, so a normal run shows
// satu and dua.
const char* const kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3">
  <Datasets>
    <item DataSet="frxDsReport1" DataSetName="frxDsReport1"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9">
    <TfrxMasterData Name="MasterData1" Height="20" Top="0" Width="718" DataSet="frxDsReport1" DataSetName="frxDsReport1">
      <TfrxMemoView Name="Baris" Left="0" Top="0" Width="700" Height="20" Text="[frxDsReport1.&#34;v&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// Collects what run() gathers: the exit code and both streams, plus the peak resident set that
// wait4 reports in rusage.
struct LimitedResult {
    ProgramResult program;
    long peakKiB = 0;  // the child's largest resident set
};

// Each test starts from a fresh scratch folder holding a database with budget B17 and two rincian
// rows, three query files and the template. Each test then replaces one of these with something
// that is no report input.
class HostileInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TEVOL_DB_PASSWORD", kKey, 1);
        fs::create_directories(appData() + "/report");
        fs::create_directories(appData() + "/query");
        writeSampleDatabase(database(),
                            "CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER);"
                            "INSERT INTO anggaran VALUES ('B17', 2026);"
                            "CREATE TABLE rincian (id INTEGER PRIMARY KEY, v TEXT);"
                            "INSERT INTO rincian VALUES (1, 'satu'), (2, 'dua');");
        writeQuery(1, "SELECT v FROM rincian ORDER BY id");
        writeQuery(2, "SELECT 1");
        writeQuery(3, "SELECT 1");
        writeFile(templatePath(), kTemplate);
    }
    void TearDown() override { ::unsetenv("TEVOL_DB_PASSWORD"); }

    std::string appData() const { return scratch_ / "data/TEVOL"; }
    std::string database() const { return appData() + "/tevol.db"; }
    std::string templatePath() const { return appData() + "/report/R01.fr3"; }
    std::string queryFile(int n) const { return appData() + "/query/R01-q" + std::to_string(n) + ".sql"; }
    // The paths as the program joins them and prints them.
    std::string printedTemplatePath() const { return appData() + "//report/R01.fr3"; }
    std::string printedQueryPath(int n) const
    {
        return appData() + "//query/R01-q" + std::to_string(n) + ".sql";
    }
    void writeQuery(int n, const std::string& sql) const { writeFile(queryFile(n), sql); }
    std::string output() const { return scratch_ / "out/r.pdf"; }

    // Runs the program for report R01 of budget B17 with its address space bounded.
    LimitedResult run() const
    {
        // A separate ScratchDir for each run holds the files that the child's stdout and stderr go
        // to, which are read back after it ends.
        const ScratchDir capture;
        const std::string outFile = capture / "stdout";
        const std::string errFile = capture / "stderr";
        // PT_PROGRAM is passed to execve as argv[0], which must be a path because execve does no
        // PATH search.
        std::vector<std::string> strings{PT_PROGRAM, "/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output()};
        // With execve, the child sees exactly these five variables and nothing of the test
        // process's own environment.
        std::vector<std::string> environment{"HOME=" + (scratch_ / "home"),
                                             "XDG_DATA_HOME=" + (scratch_ / "data"), "LC_ALL=C",
                                             "PATH=/usr/bin:/bin", std::string("TEVOL_DB_PASSWORD=") + kKey};
        // Builds the null-terminated char* array that execve needs. The pointers point into the
        // strings, so strings and environment must stay alive and unchanged until execve.
        auto pointers = [](std::vector<std::string>& texts) {
            std::vector<char*> result;
            for (auto& text : texts)
                result.push_back(text.data());
            result.push_back(nullptr);
            return result;
        };
        std::vector<char*> argv = pointers(strings);
        std::vector<char*> envp = pointers(environment);
        const pid_t pid = ::fork();
        // In the child, stdout and stderr go to the capture files, the address-space limit is set,
        // and the program replaces the process. _exit(127) runs only if execve fails, and it skips
        // the parent's exit handlers and stream buffers.
        if (pid == 0) {
            ::dup2(::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            ::dup2(::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            const rlimit limit{kAddressSpace, kAddressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        LimitedResult result;
        int status = 0;
        rusage usage{};
        // Only a normal exit sets exitCode; a killed child, a failed fork or a failed wait leave
        // ProgramResult's own default in place.
        if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
            result.program.exitCode = WEXITSTATUS(status);
        // usage is zero-initialized, so peakKiB stays 0 if wait4 did not fill it; on Linux,
        // ru_maxrss is in kilobytes.
        result.peakKiB = usage.ru_maxrss;
        result.program.out = readFile(outFile);
        result.program.err = readFile(errFile);
        return result;
    }

    // A run that must end with exactly `expected`, exit code 0 and no output file.
    void expectRunEndsWith(const Lines& expected) const
    {
        const LimitedResult result = run();
        EXPECT_EQ(result.program.exitCode, 0);
        EXPECT_EQ(result.program.lines(), expected) << result.program.err;
        EXPECT_FALSE(fs::exists(output()));
        ::testing::Test::RecordProperty("peak_kib", std::to_string(result.peakKiB));
    }

    // For example, the reason Not a regular file gives: EFOpenError: Cannot open file "path". Not
    // a regular file
    std::string cannotOpen(const std::string& path, const std::string& reason) const
    {
        return "EFOpenError: Cannot open file \"" + path + "\". " + reason;
    }

    Lines queryError(int n, const std::string& line) const
    {
        return {"Error Query " + std::to_string(n) + " -> Load File Query: " + printedQueryPath(n), line};
    }

    ScratchDir scratch_;
};

// Removes the file first because mkfifo fails on an existing path; a failed assertion ends only
// this helper, not the calling test.
void makeFifo(const std::string& path)
{
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

// create_symlink fails when the path already exists, so the file written in SetUp is removed
// first.
void linkTo(const std::string& path, const std::string& target)
{
    fs::remove(path);
    fs::create_symlink(target, path);
}

// A file of `size` bytes that takes no room on disk.
void makeSparse(const std::string& path, std::uintmax_t size)
{
    // resize_file extends the empty file with a hole, so 16 MiB + 1 = 16777217 bytes cost almost
    // no disk yet exceed the query limit by one byte.
    writeFile(path, "");
    fs::resize_file(path, size);
}

// Each case turns query 2 into its hostile kind and then removes it with remove_all, which also
// handles the folder case.
TEST_F(HostileInput, QueryFilesThatAreNoRegularFileOrTooLargeAreOpenErrors)
{
    const struct {
        const char* label;
        std::function<void(const std::string&)> make;
        std::string reason;
    } cases[] = {
        {"fifo", makeFifo, "Not a regular file"},
        {"link to /dev/zero", [](const std::string& p) { linkTo(p, "/dev/zero"); }, "Not a regular file"},
        {"folder",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         "Is a directory"},
        {"over 16 MiB", [](const std::string& p) { makeSparse(p, (std::uintmax_t{16} << 20) + 1); },
         "File too large (the limit is 16 MiB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.make(queryFile(2));
        // An open error is the run's only line, with no Error Query line before it.
        expectRunEndsWith({cannotOpen(printedQueryPath(2), c.reason)});
        fs::remove_all(queryFile(2));
    }
}

// A symbolic link to an ordinary file is followed, so query 1's text comes from elsewhere.sql and
// reaches the PDF.
TEST_F(HostileInput, AQueryFileLinkedToARegularFileIsRead)
{
    writeFile(scratch_ / "elsewhere.sql", "SELECT 'dari tautan' AS v");
    linkTo(queryFile(1), scratch_ / "elsewhere.sql");
    const LimitedResult result = run();
    EXPECT_EQ(result.program.exitCode, 0);
    EXPECT_EQ(result.program.lines(), Lines{output()});
    EXPECT_NE(pdfText(output()).find("dari tautan"), std::string::npos);
}

// The same checks are made for the template, at its own limit of 64 MiB, and without a folder
// case.
TEST_F(HostileInput, TemplatesThatAreNoRegularFileOrTooLargeAreOpenErrors)
{
    const struct {
        const char* label;
        std::function<void(const std::string&)> make;
        std::string reason;
    } cases[] = {
        {"fifo", makeFifo, "Not a regular file"},
        {"link to /dev/zero", [](const std::string& p) { linkTo(p, "/dev/zero"); }, "Not a regular file"},
        {"over 64 MiB", [](const std::string& p) { makeSparse(p, (std::uintmax_t{64} << 20) + 1); },
         "File too large (the limit is 64 MiB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.make(templatePath());
        expectRunEndsWith({cannotOpen(printedTemplatePath(), c.reason)});
        fs::remove_all(templatePath());
    }
}

// Both queries count up without end and carry a blob of 1,000,000 bytes per row. Without ORDER BY,
// the fetched rows reach the dataset's 768 MiB bound. With ORDER BY, the engine must sort every
// row first and hits its 512 MiB allowance. Both bounds lie below the 2 GiB address space, so the
// run ends with a line instead of being killed.
TEST_F(HostileInput, QueriesWithoutEndFailWithTheirOpenError)
{
    const struct {
        const char* sql;
        std::string line;
    } cases[] = {
        // The rows themselves pile up in the query's dataset (wide rows reach the bound
        // sooner; narrow ones take longer to the same end).
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i, zeroblob(1000000) AS v "
         "FROM n",
         "EFDException: [FireDAC][Phys][SQLite] The rows of the query exceed 768 MiB"},
        // The engine's own memory grows: sorting rows that never end.
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
         "SELECT i, zeroblob(1000000) AS v FROM n ORDER BY 1 DESC",
         "ESQLiteNativeException: [FireDAC][Phys][SQLite] ERROR: out of memory: the query exceeded the 512 "
         "MiB "
         "the program allows the database engine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        writeQuery(2, c.sql);
        expectRunEndsWith(queryError(2, c.line));
    }
}

TEST_F(HostileInput, AScriptTextPastTheMemoryBudgetEndsTheRunWithoutAFile)
{
    // Two gigabytes of text: more than the run's whole memory budget, refused before any
    // of it is made, so the run stays far below its address space.
    std::string withScript = kTemplate;
    // The base template has no script, so the attributes are spliced into the root element's start
    // tag; the script asks for a string of 2,000,000,000 characters.
    const std::string root = "<TfrxReport Version=\"6.9.3\"";
    withScript.replace(withScript.find(root), root.size(),
                       root +
                           " ScriptLanguage=\"PascalScript\" ScriptText.Text=\"var s: String;&#13;&#10;begin"
                           "&#13;&#10;  s := StringOfChar(&#39;x&#39;, 2000000000);&#13;&#10;end.\"");
    writeFile(templatePath(), withScript);
    expectRunEndsWith({"EOutOfMemory: Out of memory"});
}

// Each statement would delete, insert, change the journal mode, rekey or attach. Each is refused
// with not authorized, and the database file stays byte for byte as before.
TEST_F(HostileInput, QueriesThatWriteAreRefusedAndTheDataStays)
{
    const std::string attached = scratch_ / "attached.db";
    const std::string statements[] = {
        "DELETE FROM rincian RETURNING *",    "INSERT INTO rincian (v) VALUES ('tiga') RETURNING v",
        "PRAGMA journal_mode=DELETE",         "PRAGMA key='another'",
        "ATTACH '" + attached + "' AS other",
    };
    // The file is read once, so each run is compared with the state before the first statement,
    // not with the previous run.
    const std::string before = readFile(database());
    for (const std::string& sql : statements) {
        SCOPED_TRACE(sql);
        writeQuery(1, sql);
        expectRunEndsWith(
            queryError(1, "ESQLiteNativeException: [FireDAC][Phys][SQLite] ERROR: not authorized"));
        EXPECT_EQ(readFile(database()), before);
    }
    // ATTACH would have created this file. Its absence, together with the rows and the journal
    // mode read back through a fresh connection, shows that nothing changed.
    EXPECT_FALSE(fs::exists(attached));
    data::Database check(kKey);
    check.connect(database(), "");
    EXPECT_EQ(pt::data::testing::queryColumn(check.handle(), "SELECT group_concat(v) FROM rincian"),
              Lines{"satu,dua"});
    EXPECT_EQ(pt::data::testing::queryColumn(check.handle(), "PRAGMA journal_mode"), Lines{"wal"});
}

TEST_F(HostileInput, ALiveApplicationKeepsTheRunOutAndItsFilesAsTheyWere)
{
    REQUIRE_PEER();
    const std::string peerDatabase = scratch_ / "peer.db";
    data::testing::PeerSession peer(peerDatabase, kKey);
    ASSERT_EQ(peer.send("open"), "ok");
    ASSERT_EQ(peer.send("create 100"), "ok");
    ASSERT_EQ(peer.send("insert 10"), "ok");
    // A snapshot holds the bytes of the database, its WAL and its shared-memory file, so any
    // write, checkpoint or recovery by the run shows up as a difference.
    auto snapshot = [&] {
        return Lines{readFile(peerDatabase), readFile(peerDatabase + "-wal"),
                     readFile(peerDatabase + "-shm")};
    };
    const Lines before = snapshot();

    const std::string locked = "ESQLiteNativeException: [FireDAC][Phys][SQLite] ERROR: database is locked";
    // runProgram is called directly, without run()'s address-space limit, because run() has fixed
    // arguments and this run needs /DB to reach the peer's file.
    const ProgramResult result =
        runProgram({"/ID:R01", "/ID_Anggaran:B17", "/DB:" + peerDatabase, "/FileName:" + output()},
                   {{"HOME", scratch_ / "home"},
                    {"XDG_DATA_HOME", scratch_ / "data"},
                    {"LC_ALL", "C"},
                    {"PATH", "/usr/bin:/bin"},
                    {"TEVOL_DB_PASSWORD", kKey}});
    EXPECT_EQ(result.exitCode, 0);
    // The locked database gives the connect error first, then query 1's two lines.
    EXPECT_EQ(result.lines(),
              (Lines{locked, "Error Query 1 -> Load File Query: " + printedQueryPath(1), locked}));
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_TRUE(snapshot() == before) << "the run changed the application's files";

    // The application goes on, crashes, and its recovery keeps every row.
    ASSERT_EQ(peer.send("insert 5"), "ok");
    // The session is crashed after its last insert. A new session must then find 100 + 10 + 5 =
    // 115 rows with 115 as the largest id, and pass integrity_check.
    peer.crash();
    data::testing::PeerSession after(peerDatabase, kKey);
    ASSERT_EQ(after.send("open"), "ok");
    EXPECT_EQ(after.send("query SELECT count(*), max(id) FROM item"), "[[115,115]]");
    EXPECT_EQ(after.send("query PRAGMA integrity_check"), R"([["ok"]])");
}

}  // namespace
}  // namespace pt::testing
