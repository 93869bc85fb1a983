// Runs fed with hostile data: text that would forge the output path, a page too large
// to draw, a picture that claims gigabytes, bytes that are no UTF-8 and numbers that are
// no numbers. Every run ends with its one line and exit code 0, inside a bounded address
// space, and never presents a broken file as written.

#include "base/encoding.h"
#include "process/program_runner.h"
#include "process/sample_database.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include "support/missing_tool.h"

namespace pt::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const char* const kKey = "process-test-key";
const std::size_t kAddressSpace = std::size_t(2) << 30;  // 2 GiB
const std::string kReplacement = "\xEF\xBF\xBD";

const char* const kSchema = R"(
CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER);
INSERT INTO anggaran VALUES ('B17', 2025);
)";

// A text, an amount and a picture from the first query; `paper` sets the page size (mm).
std::string reportTemplate(int paper = 210)
{
    const std::string size = std::to_string(paper);
    return R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <Datasets>
    <item DataSet="frxDsReport1" DataSetName="frxDsReport1"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth=")" +
           size + R"(" PaperHeight=")" + size +
           R"(" PaperSize="256" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Height="120" Top="20" Width="718,1107" DataSet="frxDsReport1" DataSetName="frxDsReport1">
      <TfrxMemoView Name="Uraian" Left="0" Top="0" Width="300" Height="20" Text="[frxDsReport1.&#34;uraian&#34;]"/>
      <TfrxMemoView Name="Pagu" Left="300" Top="0" Width="200" Height="20" DisplayFormat.FormatStr="#,##0.00" DisplayFormat.Kind="fkNumeric" HAlign="haRight" Text="[frxDsReport1.&#34;pagu&#34;]"/>
      <TfrxPictureView Name="Picture1" Left="500" Top="0" Width="100" Height="100" DataField="logo" DataSetName="frxDsReport1"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

void appendChunk(std::string& png, const char* type, const std::string& data)
{
    auto be32 = [&](std::uint32_t v) {
        for (int i = 3; i >= 0; --i)
            png += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    be32(static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    be32(
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A PNG of a few kilobytes whose header claims 32000 x 32000 grey pixels: decoded it
// would take 4 GB as RGBA. Its data holds only the first rows.
std::string pictureBomb()
{
    std::string ihdr;
    for (std::uint32_t v : {32000u, 32000u})
        for (int i = 3; i >= 0; --i)
            ihdr += static_cast<char>((v >> (8 * i)) & 0xFF);
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
    const std::string rows(4 * 32001, '\0');         // filter byte and pixels of four rows
    uLongf size = compressBound(uLong(rows.size()));
    std::string idat(size, '\0');
    compress(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
             uLong(rows.size()));
    idat.resize(size);
    std::string png = "\x89PNG\r\n\x1A\n";
    appendChunk(png, "IHDR", ihdr);
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", "");
    return png;
}

class HostileOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(appData() + "/report");
        fs::create_directories(appData() + "/query");
        ::setenv("TEVOL_DB_PASSWORD", kKey, 1);
        writeSampleDatabase(appData() + "/tevol.db", kSchema);
        writeQuery(1, "SELECT 'Belanja pegawai' AS uraian, 1500 AS pagu, NULL AS logo");
        writeQuery(2, "SELECT 1 AS satu");
        writeQuery(3, "SELECT 1 AS satu");
        writeFile(appData() + "/report/R01.fr3", reportTemplate());
    }
    void TearDown() override { ::unsetenv("TEVOL_DB_PASSWORD"); }

    std::string appData() const { return scratch_ / "data/TEVOL"; }
    std::string queryPath(int n) const { return appData() + "//query/R01-q" + std::to_string(n) + ".sql"; }
    void writeQuery(int n, const std::string& sql) const
    {
        writeFile(appData() + "/query/R01-q" + std::to_string(n) + ".sql", sql);
    }
    std::string output(const std::string& name) const { return scratch_ / ("out/" + name); }

    // Runs the program in a 2 GiB address space. Every outcome ends with exit code 0 and
    // whole CR LF lines; the peak memory is shown for the record.
    ProgramResult run(std::vector<std::string> arguments, std::size_t fileSizeLimit = 0) const
    {
        const std::map<std::string, std::string> environment{{"HOME", scratch_ / "home"},
                                                             {"XDG_DATA_HOME", scratch_ / "data"},
                                                             {"LC_ALL", "C"},
                                                             {"PATH", "/usr/bin:/bin"},
                                                             {"TEVOL_DB_PASSWORD", kKey}};
        ProgramResult result = runProgram(arguments, environment, fileSizeLimit, kAddressSpace);
        EXPECT_EQ(result.signal, 0) << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(result.out.ends_with("\r\n")) << result.out;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::cout << "[ peak     ] " << test->name() << ": " << result.peakMemoryKiB / 1024 << " MiB\n";
        ::testing::Test::RecordProperty("peak_memory_kib", std::to_string(result.peakMemoryKiB));
        return result;
    }

    ScratchDir scratch_;
};

TEST_F(HostileOutput, AnSqlErrorQuotingALineBreakCannotForgeTheOutputPath)
{
    writeQuery(1, "SELECT * FROM \"nosuch\n/home/user/fake-report.pdf\"");
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r.pdf")});
    const Lines lines = result.lines();
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_EQ(lines[0], "Error Query 1 -> Load File Query: " + queryPath(1));
    EXPECT_TRUE(lines[1].starts_with("ESQLiteNativeException: ")) << lines[1];
    EXPECT_NE(lines[1].find("no such table: nosuch" + kReplacement + "/home/user/fake-report.pdf"),
              std::string::npos)
        << lines[1];
    EXPECT_FALSE(fs::exists(output("r.pdf")));
}

struct UnprintableNameCase {
    const char* what;
    std::string fileName;  // below the scratch folder's "out" unless `bare`
    std::string output;
    bool bare;
    std::string printedPath;  // as the line shows it, below the same folder
};

void PrintTo(const UnprintableNameCase& c, std::ostream* os) { *os << c.what; }

class UnprintableFileName : public HostileOutput,
                            public ::testing::WithParamInterface<UnprintableNameCase> {};

// The caller finds its report only by the printed path, which cannot show these
// characters: such a name gets the create error of an invalid name and nothing is
// written, not even a folder.
TEST_P(UnprintableFileName, IsRefusedAndNothingIsWritten)
{
    const UnprintableNameCase& c = GetParam();
    const std::string folder = c.bare ? appData() + "/output/" : output("");
    std::vector<std::string> arguments{"/ID:R01", "/ID_Anggaran:B17",
                                       "/FileName:" + (c.bare ? c.fileName : folder + c.fileName)};
    if (!c.output.empty())
        arguments.push_back("/Output:" + c.output);
    const ProgramResult result = run(arguments);
    EXPECT_EQ(result.lines(), Lines{"EFCreateError: Cannot create file \"" + folder + c.printedPath +
                                    "\". Invalid argument"});
    EXPECT_FALSE(fs::exists(output(""))) << "the output folder was made";
    EXPECT_FALSE(fs::exists(appData() + "/output")) << "the default output folder was made";
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnprintableFileName,
    ::testing::Values(
        UnprintableNameCase{"line break", "r\r\nfake.pdf", "", false,
                            "r" + kReplacement + kReplacement + "fake.pdf"},
        UnprintableNameCase{"no UTF-8", "r\xE9sum\xE9.pdf", "", false,
                            "r" + kReplacement + "sum" + kReplacement + ".pdf"},
        UnprintableNameCase{"tab in the folder part", "a\tb/r.pdf", "xlsx", false,
                            "a" + kReplacement + "b/r.pdf"},
        UnprintableNameCase{"line break in the format", "r", "pdf\n", false, "r.pdf" + kReplacement},
        UnprintableNameCase{"bare name", "r\x1B.html", "html", true, "r" + kReplacement + ".html"}));

TEST_F(HostileOutput, ANameBeyondAsciiIsWrittenAndPrintedAsItIs)
{
    const std::string file = output("Laporan \xCE\xB1\xCE\xB2 \xE6\x8A\xA5\xE5\x91\x8A.pdf");
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + file});
    EXPECT_EQ(result.lines(), Lines{file});
    EXPECT_TRUE(readFile(file).starts_with("%PDF-1.7"));
}

TEST_F(HostileOutput, APageTooLargeToDrawIsAnExportErrorNotACrash)
{
    // 8600 mm a side: 32504 pixels, 4 GB as an image, more than the address space.
    writeFile(appData() + "/report/R01.fr3", reportTemplate(8600));
    const ProgramResult result =
        run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r"), "/Output:jpg"});
    EXPECT_EQ(result.lines(), Lines{output("r.jpg")});
    EXPECT_NE(result.err.find(
                  "The following error(s) have occured:\nCannot create a page image of 32504 x 32504 pixels"),
              std::string::npos)
        << result.err;
    // The exporter's bytes up to the error, which are none: no half image passes for one.
    EXPECT_EQ(fs::file_size(output("r.jpg")), 0u);
}

TEST_F(HostileOutput, AFileSizeLimitGivesTheWriteErrorAndNoFile)
{
    // Under the limit the database's own files still fit; the report does not. The child
    // runs with the default action of SIGXFSZ, which would end it without a line.
    writeQuery(1,
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
               "SELECT 'baris ' || i AS uraian, i * 1.5 AS pagu, NULL AS logo FROM n");
    for (const char* format : {"pdf", "jpg"}) {
        SCOPED_TRACE(format);
        const std::string file = output(std::string("r.") + format);
        const ProgramResult result = run(
            {"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + file, std::string("/Output:") + format}, 65536);
        EXPECT_EQ(result.lines(), Lines{"EWriteError: Cannot write file \"" + file + "\". File too large"});
        EXPECT_FALSE(fs::exists(file));
    }
}

struct BombCase {
    const char* output;
    std::string magic;  // the leading bytes of the written file
};

void PrintTo(const BombCase& c, std::ostream* os) { *os << c.output; }

class PictureBomb : public HostileOutput, public ::testing::WithParamInterface<BombCase> {};

TEST_P(PictureBomb, IsRefusedWithAnEngineErrorAndTheRestIsWritten)
{
    writeQuery(1, "SELECT 'Belanja pegawai' AS uraian, 1500 AS pagu, x'" + hex(pictureBomb()) + "' AS logo");
    const std::string file = output(std::string("r.") + GetParam().output);
    const ProgramResult result = run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r"),
                                      std::string("/Output:") + GetParam().output});
    EXPECT_EQ(result.lines(), Lines{file});
    EXPECT_EQ(result.err,
              "Error: The following error(s) have occured:\nPicture1: Picture of 32000 x 32000 pixels "
              "is larger than the limit of 67108864 pixels\n");
    EXPECT_TRUE(readFile(file).starts_with(GetParam().magic));
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureBomb,
                         ::testing::Values(BombCase{"pdf", "%PDF-1.7"}, BombCase{"xlsx", "PK\x03\x04"},
                                           BombCase{"html", "<!DOCTYPE HTML PUBLIC"},
                                           BombCase{"jpg", "\xFF\xD8\xFF"}));

// Text that is no UTF-8 and holds control characters, and an amount that is infinite,
// straight from the database.
const char* const kHostileRow =
    "SELECT CAST(x'42656C616E6A61FF20FE01071B7F' AS TEXT) || char(65534, 8232) AS uraian, "
    "1e999 AS pagu, NULL AS logo";

TEST_F(HostileOutput, HostileDataStillGivesAWellFormedWorkbook)
{
    if (std::system("command -v xmllint >/dev/null 2>&1 && command -v unzip >/dev/null 2>&1") != 0)
        PT_MISSING() << "xmllint or unzip not installed";
    writeQuery(1, kHostileRow);
    const ProgramResult result =
        run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r"), "/Output:xlsx"});
    EXPECT_EQ(result.lines(), Lines{output("r.xlsx")});
    const std::string quoted = test::shellQuote(output("r.xlsx"));
    const test::CommandResult zip = test::runCommand("unzip -t " + quoted);
    EXPECT_EQ(zip.exitCode, 0) << zip.output;
    ScratchDir parts;
    ASSERT_EQ(
        test::runCommand("unzip -q -d " + test::shellQuote(parts.path().string()) + " " + quoted).exitCode,
        0);
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(parts.path())) {
        if (!entry.is_regular_file())
            continue;
        ++checked;
        const test::CommandResult lint =
            test::runCommand("xmllint --noout " + test::shellQuote(entry.path().string()));
        EXPECT_EQ(lint.exitCode, 0) << entry.path() << ": " << lint.output;
    }
    EXPECT_GE(checked, 8);
    const std::string sheet = readFile(parts.path() / "xl/worksheets/sheet1.xml");
    EXPECT_EQ(sheet.find("<v>inf"), std::string::npos) << sheet;
    const std::string strings = readFile(parts.path() / "xl/sharedStrings.xml");
    EXPECT_NE(strings.find("Belanja" + kReplacement + " " + kReplacement), std::string::npos) << strings;
}

TEST_F(HostileOutput, HostileDataStillGivesAnHtmlPageOfValidText)
{
    writeQuery(1, kHostileRow);
    const ProgramResult result =
        run({"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + output("r"), "/Output:html"});
    EXPECT_EQ(result.lines(), Lines{output("r.html")});
    const std::string html = readFile(output("r.html"));
    // The text is split into runs by the fonts that draw it; what matters is what reaches
    // the page: valid UTF-8, the broken bytes shown as U+FFFD, no U+FFFE, no control.
    EXPECT_TRUE(isValidUtf8(html));
    EXPECT_NE(html.find("Belanja"), std::string::npos) << html;
    EXPECT_NE(html.find(kReplacement), std::string::npos) << html;
    EXPECT_EQ(html.find("\xEF\xBF\xBE"), std::string::npos) << html;
    for (unsigned char c : html)
        EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\r' || c == '\t') << "control byte " << int(c);
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        const test::CommandResult lint =
            test::runCommand("xmllint --html --noout " + test::shellQuote(output("r.html")));
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }
}

}  // namespace
}  // namespace pt::testing
