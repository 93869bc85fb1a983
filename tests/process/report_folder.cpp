/*
 * Sets up one application folder for report R01 and runs the program against it. The constructor
 * writes a database encrypted with the folder's key, three query files and the template under
 * scratch/data/TEVOL. print runs the program with an environment made only of the folder's home,
 * data folder, PATH and key, so the program finds that folder through XDG_DATA_HOME. printed wraps
 * print with the checks for a successful run.
 */
#include "process/report_folder.h"

#include "process/sample_database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace pt::testing {

ReportFolder::ReportFolder(const test::ScratchDir& scratch, std::string key, const std::string& firstQuery,
                           const std::string& templateText)
    : scratch_(scratch), key_(std::move(key))
{
    // Only the report folder is made here; the query files go through writeFile.
    std::filesystem::create_directories(app() + "/report");
    // The database is written as the program will read it: keyed by the setting.
    ::setenv("TEVOL_DB_PASSWORD", key_.c_str(), 1);
    writeSampleDatabase(app() + "/tevol.db",
                        "CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER);"
                        "INSERT INTO anggaran VALUES ('B17', 2025);");
    ::unsetenv("TEVOL_DB_PASSWORD");
    // Query 1 comes from the test. Queries 2 and 3 select a constant so they cannot fail.
    test::writeFile(app() + "/query/R01-q1.sql", firstQuery);
    test::writeFile(app() + "/query/R01-q2.sql", "SELECT 1 AS satu");
    test::writeFile(app() + "/query/R01-q3.sql", "SELECT 1 AS satu");
    test::writeFile(app() + "/report/R01.fr3", templateText);
}

// Resolves to XDG_DATA_HOME/TEVOL for the data folder that print passes, which is where the
// program looks for its folder.
std::string ReportFolder::app() const { return scratch_ / "data/TEVOL"; }

std::string ReportFolder::outputFile(const std::string& format) const
{
    // The out folder is not created here, so the run itself has to make it.
    return scratch_ / ("out/r." + format);
}

ProgramResult ReportFolder::print(const std::string& format) const
{
    // The map is the child's whole environment; unlike the ReportRun fixture, it sets no LC_ALL.
    return runProgram({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + outputFile(format), "/Output:" + format},
                      {{"HOME", scratch_ / "home"},
                       {"XDG_DATA_HOME", scratch_ / "data"},
                       {"PATH", "/usr/bin:/bin"},
                       {"TEVOL_DB_PASSWORD", key_}});
}

std::string ReportFolder::printed(const std::string& format) const
{
    const std::string file = outputFile(format);
    const ProgramResult result = print(format);
    EXPECT_EQ(result.exitCode, 0);
    // A successful run prints the output file's path as its single line. On a mismatch, standard
    // error is streamed with the failure.
    EXPECT_EQ(result.lines(), std::vector<std::string>{file}) << result.err;
    return file;
}

}  // namespace pt::testing
