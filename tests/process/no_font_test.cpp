// A system without any font: no text can be laid out, so no report is made. The run
// says so in an error line and writes no file, for a draft and a normal report alike.

#include "process/program_runner.h"
#include "process/sample_database.h"

#include <gtest/gtest.h>

namespace pt::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const char* const kKey = "no-font-test-key";

const char* const kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Top="0" Width="718,1107">
      <TfrxMemoView Name="Judul" Left="0" Top="0" Width="600" Height="20" Font.Name="Arial Black" Text="Anggaran Tahun [tahun]"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";

struct NoFontCase {
    const char* name;
    const char* isDraft;
    const char* output;
};

void PrintTo(const NoFontCase& c, std::ostream* os) { *os << c.name; }

class NoFontInstalled : public ::testing::TestWithParam<NoFontCase> {
protected:
    void SetUp() override
    {
        ::setenv("TEVOL_DB_PASSWORD", kKey, 1);  // the key the sample database gets
        fs::create_directories(appData() + "/report");
        fs::create_directories(appData() + "/query");
        writeSampleDatabase(appData() + "/tevol.db",
                            "CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER);"
                            "INSERT INTO anggaran VALUES ('B17', 2025);");
        for (int n = 1; n <= 3; ++n)
            writeFile(appData() + "/query/R01-q" + std::to_string(n) + ".sql", "SELECT 1 AS satu");
        writeFile(appData() + "/report/R01.fr3", kTemplate);
        // A font configuration that names no font folder.
        writeFile(scratch_ / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                                               (scratch_ / "font-cache") + "</cachedir></fontconfig>\n");
    }

    void TearDown() override { ::unsetenv("TEVOL_DB_PASSWORD"); }

    std::string appData() const { return scratch_ / "data/TEVOL"; }

    ProgramResult run(const std::vector<std::string>& arguments, bool withFonts) const
    {
        std::map<std::string, std::string> environment{{"HOME", scratch_ / "home"},
                                                       {"XDG_DATA_HOME", scratch_ / "data"},
                                                       {"LC_ALL", "C"},
                                                       {"PATH", "/usr/bin:/bin"},
                                                       {"TEVOL_DB_PASSWORD", kKey}};
        if (!withFonts)
            environment["FONTCONFIG_FILE"] = scratch_ / "fonts.conf";
        return runProgram(arguments, environment);
    }

    ScratchDir scratch_;
};

TEST_P(NoFontInstalled, PrintsTheErrorLineAndWritesNoFile)
{
    const NoFontCase& c = GetParam();
    const std::string written = scratch_ / (std::string("out/r.") + c.output);
    const std::vector<std::string> arguments{
        "/ID:R01", "/ID_Anggaran:B17", "/FileName:" + (scratch_ / "out/r"),
        std::string("/IsDraft:") + c.isDraft, std::string("/Output:") + c.output};

    const ProgramResult result = run(arguments, false);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.lines(), Lines{"Exception: No font is installed"}) << result.out;
    EXPECT_TRUE(result.out.ends_with("\r\n"));
    // Not a message box (standard error on Linux) followed by a path: nothing else shows.
    EXPECT_EQ(result.err.find("The following error(s)"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(written));

    // The same run with the system's fonts writes the file: only the fonts were missing.
    const ProgramResult withFonts = run(arguments, true);
    EXPECT_EQ(withFonts.lines(), Lines{written}) << withFonts.out << withFonts.err;
    EXPECT_TRUE(fs::exists(written));
}

INSTANTIATE_TEST_SUITE_P(Reports, NoFontInstalled,
                         ::testing::Values(NoFontCase{"Normal", "0", "pdf"}, NoFontCase{"Draft", "1", "pdf"},
                                           NoFontCase{"NormalWorkbook", "0", "xlsx"},
                                           NoFontCase{"DraftPicture", "1", "jpg"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace pt::testing
