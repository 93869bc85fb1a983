// Real third-party templates through the whole program: whatever a template holds, the
// run ends with exit code 0 and prints the written file's path; what the engine cannot
// handle is shown as template errors, never as a crash or a lost line.

#include "process/program_runner.h"
#include "process/sample_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include "support/missing_tool.h"

namespace pt::testing {
namespace {

namespace fs = std::filesystem;

// The error_code overload does not throw, so a missing folder gives an empty list; sorting gives a
// fixed order, which fixes which format each template is paired with.
std::vector<fs::path> corpusTemplates()
{
    std::vector<fs::path> templates;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(PT_CORPUS_DIR, error))
        if (entry.path().extension() == ".fr3")
            templates.push_back(entry.path());
    std::sort(templates.begin(), templates.end());
    return templates;
}

TEST(CorpusRun, EveryTemplateGivesAFileAndItsPath)
{
    const std::vector<fs::path> templates = corpusTemplates();
    if (templates.empty())
        PT_MISSING() << "no templates in " << PT_CORPUS_DIR;

    ScratchDir scratch;
    const std::string app = scratch / "data/TEVOL";
    const std::string key = "corpus-key";
    ::setenv("TEVOL_DB_PASSWORD", key.c_str(), 1);
    fs::create_directories(app + "/report");
    // The key is set only while the sample database is written; the program below receives it
    // through its own environment list.
    writeSampleDatabase(app + "/tevol.db",
                        "CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER);"
                        "INSERT INTO anggaran VALUES ('B17', 2025);");
    ::unsetenv("TEVOL_DB_PASSWORD");
    // Writes three query files, R01-q1.sql to R01-q3.sql, each returning one row.
    for (int n = 1; n <= 3; ++n)
        writeFile(app + "/query/R01-q" + std::to_string(n) + ".sql", "SELECT 1 AS nomor, 'teks' AS nama");

    const char* const formats[] = {"pdf", "xlsx", "html", "jpg"};
    for (std::size_t i = 0; i < templates.size(); ++i) {
        // Each template in turn replaces R01.fr3, so every run uses the same arguments with a
        // different template.
        fs::copy_file(templates[i], app + "/report/R01.fr3", fs::copy_options::overwrite_existing);
        // Cycles the formats by index: template 5 writes 5.xlsx, since 5 % 4 is 1.
        const std::string format = formats[i % 4];
        const std::string target = scratch / ("out/" + std::to_string(i) + "." + format);
        const ProgramResult result = runProgram(
            {"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + target, "/Output:" + format, "/IsDraft:1"},
            {{"XDG_DATA_HOME", scratch / "data"}, {"HOME", scratch / "home"}, {"TEVOL_DB_PASSWORD", key}});
        SCOPED_TRACE(templates[i].filename().string());
        EXPECT_EQ(result.exitCode, 0);
        // Standard output must hold exactly one line, the target path; standard error is shown
        // when this check fails.
        EXPECT_EQ(result.lines(), std::vector<std::string>{target}) << result.err;
        EXPECT_TRUE(fs::exists(target));
    }
}

}  // namespace
}  // namespace pt::testing
