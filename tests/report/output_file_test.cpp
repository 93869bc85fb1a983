#include "report/output_file.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pt::report {
namespace {

namespace fs = std::filesystem;

engine::PreparedReport onePage()
{
    engine::PreparedReport report;
    engine::PreparedPage page;
    engine::PreparedItem box;
    box.name = "Shape1";
    box.box = {50, 50, 100, 40};
    box.content = engine::ShapeContent{};
    page.items.push_back(box);
    report.pages.push_back(page);
    return report;
}

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct FormatCase {
    const char* output;
    std::string leadingBytes;  // empty: no bytes at all
};

// Readable test names in listings and failure reports.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << '"' << c.output << '"';
}

class ExportByName : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ExportByName, ChoosesTheExporterByTheExactText)
{
    engine::ErrorSink errors;
    const std::string bytes = exportReport(onePage(), GetParam().output, errors, std::time_t{0});
    EXPECT_TRUE(errors.empty());
    if (GetParam().leadingBytes.empty())
        EXPECT_EQ(bytes, "");
    else
        EXPECT_EQ(bytes.substr(0, GetParam().leadingBytes.size()), GetParam().leadingBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ExportByName,
    ::testing::Values(FormatCase{"pdf", "%PDF-1.7"}, FormatCase{"xlsx", "PK\x03\x04"},
                      FormatCase{"jpg", "\xFF\xD8\xFF"}, FormatCase{"PDF", ""},
                      FormatCase{"xls", ""}, FormatCase{"doc", ""}, FormatCase{"docx", ""},
                      FormatCase{" pdf", ""}));

TEST(ExportReport, SameDateGivesTheSamePdf)
{
    engine::ErrorSink errors;
    const std::time_t date = 1760000000;
    EXPECT_EQ(exportReport(onePage(), "pdf", errors, date), exportReport(onePage(), "pdf", errors, date));
}

class OutputFileWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("pt-output-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(OutputFileWrite, ReplacesALargerFileCompletely)
{
    const fs::path target = folder_ / "r.pdf";
    std::ofstream(target, std::ios::binary) << std::string(10000, 'Z');
    writeOutputFile(target.string(), "new bytes");
    EXPECT_EQ(read(target), "new bytes");
}

TEST_F(OutputFileWrite, NoBytesGiveAnEmptyFile)
{
    const fs::path target = folder_ / "r.docx";
    std::ofstream(target, std::ios::binary) << "old";
    writeOutputFile(target.string(), "");
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(OutputFileWrite, AFolderInTheWayIsACreateError)
{
    const fs::path target = folder_ / "taken";
    fs::create_directory(target);
    try {
        writeOutputFile(target.string(), "x");
        FAIL() << "a folder was overwritten";
    } catch (const EFCreateError& error) {
        EXPECT_TRUE(error.line().starts_with("EFCreateError: Cannot create file \"" + target.string() + "\". "))
            << error.line();
    }
}

#ifndef _WIN32
TEST(SourceDateEpoch, TakesOnlyAWholeNumberOfSeconds)
{
    const char* saved = std::getenv("SOURCE_DATE_EPOCH");
    const std::string value = saved ? saved : "";
    struct Case {
        const char* text;
        std::optional<std::time_t> date;
    };
    for (const Case& c : {Case{"1700000000", std::time_t{1700000000}}, Case{"0", std::time_t{0}},
                          Case{"", std::nullopt}, Case{"12abc", std::nullopt},
                          Case{"-5", std::nullopt}, Case{" 1", std::nullopt}}) {
        ::setenv("SOURCE_DATE_EPOCH", c.text, 1);
        EXPECT_EQ(sourceDateEpoch(), c.date) << c.text;
    }
    ::unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(sourceDateEpoch(), std::nullopt);
    if (saved)
        ::setenv("SOURCE_DATE_EPOCH", value.c_str(), 1);
}
#endif

}  // namespace
}  // namespace pt::report
