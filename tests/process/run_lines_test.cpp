// The lines the run prints before the database and the report take part: the
// validation chain, the folder check and the output folder, through the built program.

#include "process/program_runner.h"
#include "process/sample_database.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pt::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The same key goes to two places: SetUp puts it in this process, where writeSampleDatabase reads
// it to key the file, and environment() hands it to the child, so the run can open what the test
// wrote.
const char* const kKey = "run-lines-key";

class RunLines : public ::testing::Test {
protected:
    // Set here, in the test's own process, because makeApplicationFolder encrypts the sample
    // database with whatever TEVOL_DB_PASSWORD holds when it runs.
    void SetUp() override { ::setenv("TEVOL_DB_PASSWORD", kKey, 1); }
    void TearDown() override { ::unsetenv("TEVOL_DB_PASSWORD"); }

    // The application folder of the run: $XDG_DATA_HOME/TEVOL/.
    std::string appData() const { return scratch_ / "data/TEVOL"; }

    // The child's entire environment: HOME and XDG_DATA_HOME both point into the scratch folder,
    // so the run looks only there for its application folder. Tests can copy the map and drop
    // entries, as HomeStandsInForAMissingXdgDataHome does.
    std::map<std::string, std::string> environment() const
    {
        return {{"HOME", scratch_ / "home"},
                {"XDG_DATA_HOME", scratch_ / "data"},
                {"LC_ALL", "C"},
                {"PATH", "/usr/bin:/bin"},
                {"TEVOL_DB_PASSWORD", kKey}};
    }

    // Every run through this helper must exit with 0, even when its one line is an error, must
    // write nothing to stderr, and must end its output with CRLF unless it printed nothing.
    ProgramResult run(const std::vector<std::string>& arguments) const
    {
        ProgramResult result = runProgram(arguments, environment());
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(result.out.empty() || result.out.ends_with("\r\n")) << result.out;
        return result;
    }

    // An application folder whose database answers the budget-year lookup, so the run
    // goes on to the folders.
    void makeApplicationFolder(const std::string& folder) const
    {
        fs::create_directories(folder);
        writeSampleDatabase(folder + "/tevol.db",
                            "CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER);");
    }

    // Every path above is built under this folder with its `/` operator and converted to
    // std::string.
    ScratchDir scratch_;
};

// One row of the validation table: the arguments given to the program and the only line it may
// print.
struct ValidationCase {
    std::vector<std::string> arguments;
    const char* line;
};

// Readable test names in listings and failure reports.
void PrintTo(const ValidationCase& c, std::ostream* os)
{
    // Names each case by its arguments joined with spaces; the case with no arguments prints an
    // empty name.
    for (const auto& a : c.arguments)
        *os << a << ' ';
}

class ValidationChain : public RunLines, public ::testing::WithParamInterface<ValidationCase> {};

// Each validation line stands alone: no connection line comes before it.
TEST_P(ValidationChain, PrintsTheFirstFailingCheckAlone)
{
    // Compares against a one-element list, so any extra line, such as a connection line, fails the
    // case.
    EXPECT_EQ(run(GetParam().arguments).lines(), Lines{GetParam().line});
}

// The table shows the order of the checks: the command line's shape, then ID, then FileName, then
// the budget id. {"/ID:R01"} passes the ID check and stops at FileName, while {"/ID:R01",
// "/FileName:out"} only stops at the budget-id check. "/ID" with no value counts as a missing ID,
// not as a malformed line.
INSTANTIATE_TEST_SUITE_P(
    Lines, ValidationChain,
    ::testing::Values(ValidationCase{{}, "Invalid ID"},
                      ValidationCase{{"/ID", "R01"}, "Invalid command line"},
                      ValidationCase{{"/ID:R01", "report.pdf"}, "Invalid command line"},
                      ValidationCase{{"/ID:R01", "/Format:pdf", "/FileName:x", "/ID_Anggaran:B"},
                                     "Invalid command line"},
                      ValidationCase{{"/ID:R01", "stray", "/FileName:x"}, "Invalid command line"},
                      ValidationCase{{"---ID:R01"}, "Invalid command line"},
                      ValidationCase{{"/ID", "/ID:", "/ID="}, "Invalid ID"},
                      ValidationCase{{"/FileName:x", "/ID_Anggaran:B"}, "Invalid ID"},
                      ValidationCase{{"/ID:R01"}, "Invalid FileName"},
                      ValidationCase{{"/ID:R01", "/ID_Anggaran:B17"}, "Invalid FileName"},
                      ValidationCase{{"/ID:R01", "/FileName:out"}, "Invalid id_anggaran or id_anggaran1"},
                      ValidationCase{{"/ID:R01", "/FileName:out", "/ID_Anggaran2:x"},
                                     "Invalid id_anggaran or id_anggaran1"},
                      // An ID that would lead out of the report folders counts as missing.
                      ValidationCase{{"/ID:../R01", "/FileName:x", "/ID_Anggaran:B"}, "Invalid ID"},
                      ValidationCase{{"/ID:..", "/FileName:x", "/ID_Anggaran:B"}, "Invalid ID"},
                      ValidationCase{{"/ID:.", "/FileName:x", "/ID_Anggaran:B"}, "Invalid ID"},
                      ValidationCase{{"/ID:a\\b", "/FileName:x", "/ID_Anggaran:B"}, "Invalid ID"},
                      ValidationCase{{"/ID=C:R01", "/FileName:x", "/ID_Anggaran:B"}, "Invalid ID"}));

// The application folder is never made here, so the run stops at the folder check and leaves no
// output folder behind.
TEST_F(RunLines, MissingApplicationFolderEndsWithPathReportNotFound)
{
    const ProgramResult result = run({"/ID:R01", "/FileName:out", "/ID_Anggaran1:B17"});
    ASSERT_FALSE(result.lines().empty());
    EXPECT_EQ(result.lines().back(), "Path report not found");
    EXPECT_LE(result.lines().size(), 2u);  // at most the connection line before it
    EXPECT_FALSE(fs::exists(appData() + "/output"));
}

// Calls runProgram directly so that the modified environment is used; for that reason only the
// exit code is checked, not stderr or the line endings.
TEST_F(RunLines, HomeStandsInForAMissingXdgDataHome)
{
    makeApplicationFolder(scratch_ / "home/.local/share/TEVOL");
    auto env = environment();
    env.erase("XDG_DATA_HOME");
    const ProgramResult result = runProgram({"/ID:R01", "/FileName:out", "/ID_Anggaran:B"}, env);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(fs::is_directory(scratch_ / "home/.local/share/TEVOL/output"));
    for (const std::string& line : result.lines())
        EXPECT_NE(line, "Path report not found");
}

// A plain file at appData()/output blocks the default output folder that the relative FileName
// "out" needs. The last line quotes the full path and ends with the system's reason.
TEST_F(RunLines, UncreatableDefaultOutputFolderPrintsTheInOutErrorLine)
{
    makeApplicationFolder(appData());
    writeFile(appData() + "/output", "a file where the folder should be");
    const ProgramResult result = run({"/ID:R01", "/FileName:out", "/ID_Anggaran:B17"});
    ASSERT_FALSE(result.lines().empty());
    EXPECT_EQ(result.lines().back(),
              "EInOutError: Cannot create folder \"" + appData() + "/output\". File exists");
}

// With an absolute FileName the run makes its parent folders, laporan/2025, and never touches the
// default output folder.
TEST_F(RunLines, AbsoluteFileNameCreatesItsFolders)
{
    makeApplicationFolder(appData());
    const std::string target = scratch_ / "laporan/2025/r.pdf";
    run({"/ID:R01", "/FileName:" + target, "/ID_Anggaran:B17"});
    EXPECT_TRUE(fs::is_directory(scratch_ / "laporan/2025"));
    EXPECT_FALSE(fs::exists(target + "/"));  // the name part is never made a folder
    EXPECT_FALSE(fs::exists(appData() + "/output"));
}

// Because "blocker" is a plain file, blocker/sub cannot be made. The run then writes to
// appData()/output, and none of its lines names the failed path.
TEST_F(RunLines, UncreatableCandidateFallsBackToTheDefaultFolderSilently)
{
    makeApplicationFolder(appData());
    writeFile(scratch_ / "blocker", "x");
    const ProgramResult result =
        run({"/ID:R01", "/FileName:" + (scratch_ / "blocker/sub/r.pdf"), "/ID_Anggaran:B17"});
    EXPECT_TRUE(fs::is_directory(appData() + "/output"));
    for (const std::string& line : result.lines())
        EXPECT_EQ(line.find("blocker"), std::string::npos) << line;
}

}  // namespace
}  // namespace pt::testing
