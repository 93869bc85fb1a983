// Loading from files and bytes: what a missing, unreadable, empty or broken template
// gives, and the report variables set after loading.

#include "model_fixtures.h"

#include "base/errors.h"
#include "engine/model/data_sources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace pt::engine::model {
namespace {

using testing::fixturePath;
using testing::readBytes;
namespace fs = std::filesystem;

// A path that does not exist is no failure: nothing goes to the sink, and every part of the
// returned report is empty.
TEST(LoadReportFromFile, MissingFileIsNoErrorAndGivesAnEmptyReport)
{
    ErrorSink errors;
    Report report = loadReportFromFile(fixturePath("there_is_no_such_template.fr3"), errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(report.pages.empty());
    EXPECT_TRUE(report.variables.empty());
    EXPECT_TRUE(report.datasets.empty());
    EXPECT_TRUE(report.scriptText.empty());
}

TEST(LoadReportFromFile, ExistingFileThatCannotBeReadRaisesEFOpenError)
{
    // A folder exists yet cannot be read as a file, whoever runs the test.
    std::string path = std::string(PT_FIXTURES_DIR) + "/model";
    ErrorSink errors;
    try {
        loadReportFromFile(path, errors);
        // Reaching this line means the load returned normally, and that counts as a failure.
        FAIL() << "no error raised";
    } catch (const EFOpenError& error) {
        EXPECT_STREQ(error.className(), "EFOpenError");
        // Only this prefix is fixed: the quoted path, a full stop and a space. The system's reason
        // after it differs by platform.
        std::string expectedStart = "Cannot open file \"" + path + "\". ";
        EXPECT_EQ(std::string(error.what()).substr(0, expectedStart.size()), expectedStart);
        EXPECT_GT(std::string(error.what()).size(), expectedStart.size());  // the system's text follows
    }
}

TEST(LoadReportFromFile, FileWithoutReadPermissionRaisesEFOpenError)
{
    const fs::path path = fs::temp_directory_path() / "pt_model_unreadable.fr3";
    // The temporary stream writes the content and closes at the end of the statement, before the
    // permissions are taken away.
    std::ofstream(path) << "<TfrxReport/>";
    fs::permissions(path, fs::perms::none);
    ErrorSink errors;
#ifdef _WIN32
    // Permission bits do not bind on Windows; a file another program holds unshared is
    // the unreadable file there.
    HANDLE held =
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Share mode 0 in the call above makes this handle exclusive, so the loader's own open of the
    // same file fails while the handle is held.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(loadReportFromFile(path.string(), errors), EFOpenError);
    // The handle is released before the permission change and removal below, which would otherwise
    // meet a file still held open.
    CloseHandle(held);
#else
    // Permission bits stop every user but root, so only a non-root run can test the load directly.
    if (geteuid() != 0) {
        EXPECT_THROW(loadReportFromFile(path.string(), errors), EFOpenError);
    } else {
        // Root reads any file: the load runs in a child that has become "nobody".
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // The group is changed before the user, because once the process is no longer root it
            // may not change its group. Exit codes 0 to 3 carry the outcome to the parent. _exit
            // skips the exit handlers and stdio buffers the child inherited.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            try {
                loadReportFromFile(path.string(), errors);
            } catch (const EFOpenError&) {
                _exit(0);
            } catch (...) {
                _exit(3);
            }
            _exit(1);
        }
        // The parent waits for that one child and requires a normal exit before it reads the code.
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read anyway, 2: could not become nobody, 3: another error";
    }
#endif
    // Owner rights come back first, so the file can be removed and recreated on the next run.
    fs::permissions(path, fs::perms::owner_all);
    fs::remove(path);
}

TEST(LoadReportFromBytes, BrokenInputsAreLoadErrors)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* errorStart;
    };
    const Case cases[] = {
        {"empty", "", "Invalid template: "},
        {"not xml", "PK\x03\x04 compressed", "Invalid template: "},
        {"foreign root", "<TfrxChartView Name=\"x\"/>", "Cannot find class TfrxChartView"},
        {"unclosed", "<TfrxReport><TfrxReportPage Name=\"Page1\">", "Invalid template: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSink errors;
        Report report = loadReportFromBytes(c.bytes, errors);
        ASSERT_FALSE(errors.empty());
        // rfind with start position 0 can only match at the very beginning, so this checks that
        // the first logged error starts with the expected text.
        EXPECT_EQ(errors.lines()[0].rfind(c.errorStart, 0), 0u) << errors.lines()[0];
    }
}

TEST(LoadReportFromBytes, TruncatedTemplateKeepsWhatWasRead)
{
    std::string bytes = readBytes(fixturePath("budget_report.fr3"));
    // Cutting just before the first group footer keeps every element up to it and drops the footer
    // and everything after it.
    size_t cut = bytes.find("<TfrxGroupFooter");
    ASSERT_NE(cut, std::string::npos);
    ErrorSink errors;
    Report report = loadReportFromBytes(std::string_view(bytes).substr(0, cut), errors);
    // The load reports an error yet still returns what it parsed before the cut: three datasets,
    // MasterData1 with three views, and no GroupFooter1.
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(report.datasets.size(), 3u);
    ASSERT_NE(report.findBand("MasterData1"), nullptr);
    EXPECT_EQ(report.findBand("MasterData1")->views.size(), 3u);
    EXPECT_EQ(report.findBand("GroupFooter1"), nullptr);
}

TEST(LoadReportFromBytes, ByteOrderMarksAreHonoured)
{
    const std::string body = "<TfrxReport Version=\"1\"><TfrxReportPage Name=\"Page1\"/></TfrxReport>";
    // The UTF-16LE copy follows every byte with a zero. That gives the right code units only
    // because the body is plain ASCII.
    std::string utf16le = "\xFF\xFE";
    for (char c : body) {
        utf16le.push_back(c);
        utf16le.push_back('\0');
    }
    // The same body is loaded once behind a UTF-8 mark and once as UTF-16LE. Both must give one
    // page named Page1 and no errors.
    for (const std::string& bytes : {"\xEF\xBB\xBF" + body, utf16le}) {
        ErrorSink errors;
        Report report = loadReportFromBytes(bytes, errors);
        EXPECT_TRUE(errors.empty());
        ASSERT_EQ(report.pages.size(), 1u);
        EXPECT_EQ(report.pages[0]->name, "Page1");
    }
}

TEST(SetVariable, ReplacesByNameWithoutRegardToCaseOrAppends)
{
    struct Case {
        const char* name;
        size_t expectedCount;
        size_t index;  // where the value lands
    };
    // A name matching "TaHuN" in any case replaces its value in place at index 1 and leaves three
    // entries. A name with no match is appended at index 3, which makes four.
    const Case cases[] = {
        {"tahun", 3, 1}, {"TAHUN", 3, 1},
        {"Tahun", 3, 1}, {"Anggaran", 4, 3},  // the category heading " Anggaran" is no variable
        {"kota", 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report;
        report.variables = {{" Anggaran", "", true}, {"TaHuN", "2019", false}, {"judul", "'x'", false}};
        setVariable(report, c.name, "2021");
        ASSERT_EQ(report.variables.size(), c.expectedCount);
        EXPECT_EQ(report.variables[c.index].value, "2021");
        // findVariable follows the same case rule, so it finds the new value under whichever
        // spelling was set.
        EXPECT_EQ(report.findVariable(c.name)->value, "2021");
    }
}

TEST(DataSources, FoundByUserNameWithoutRegardToCase)
{
    MemoryDataset rows({{"a", FieldType::Integer}}, {{1}});
    std::vector<DataSource> sources = {{"frxDsReport1", &rows}, {"frxDsReport2", nullptr}};
    // The lookup ignores case, and both an unknown name and an empty name give nullptr.
    for (const char* name : {"frxDsReport1", "FRXDSREPORT1", "frxdsreport1"})
        EXPECT_EQ(findDataSource(sources, name), &sources[0]) << name;
    EXPECT_EQ(findDataSource(sources, "frxDsReport4"), nullptr);
    EXPECT_EQ(findDataSource(sources, ""), nullptr);

    Report report;
    report.datasets = {{"", "frxDsReport1"}, {"Q4", "frxDsReport4"}, {"Q5", "frxDsReport5"}};
    ErrorSink errors;
    // Entries are checked by their second field, so the first entry passes despite its empty first
    // field. Each missing name adds one line, in template order, and the call returns false.
    EXPECT_FALSE(checkReportDatasets(report, sources, errors));
    EXPECT_EQ(errors.lines(), (std::vector<std::string>{"Dataset \"frxDsReport4\" does not exist",
                                                        "Dataset \"frxDsReport5\" does not exist"}));
}

}  // namespace
}  // namespace pt::engine::model
