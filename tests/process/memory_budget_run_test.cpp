// The run's one memory budget over inputs that each keep within their own bound but
// together would not: many large pictures, a template of many small memos, two queries
// of wide rows and script texts that grow without end. The budget here is small, so each
// case shows what the full budget does with inputs of gigabytes. Every such run ends
// with the out-of-memory line and writes no file; a report that fits the same budget is
// written as before.

#include "process/program_runner.h"
#include "process/sample_database.h"
#include "run/run.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace pt::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const char* const kKey = "budget-test-key";
constexpr std::size_t kBudget = std::size_t{48} << 20;
const std::string kOutOfMemory = "EOutOfMemory: Out of memory";

std::string bigEndian32(std::uint32_t v)
{
    std::string out;
    for (int i = 3; i >= 0; --i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

void appendChunk(std::string& png, const char* type, const std::string& data)
{
    png += bigEndian32(static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    png += bigEndian32(
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A grey PNG of `side` x `side` pixels of one shade: a few kilobytes that decode to
// 4 * side * side bytes.
std::string greyPng(std::uint32_t side, unsigned char shade)
{
    std::string rows;
    for (std::uint32_t y = 0; y < side; ++y)
        rows += '\0' + std::string(side, static_cast<char>(shade));
    uLongf size = compressBound(uLong(rows.size()));
    std::string idat(size, '\0');
    compress2(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
              uLong(rows.size()), 9);
    idat.resize(size);
    std::string png = "\x89PNG\r\n\x1A\n";
    appendChunk(png, "IHDR", bigEndian32(side) + bigEndian32(side) + std::string("\x08\x00\x00\x00\x00", 5));
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", "");
    return png;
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

std::string templateOf(const std::string& bandContent, const std::string& script = "begin&#13;&#10;end.")
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text=")" +
           script + R"(">
  <Datasets>
    <item DataSet="frxDsReport1" DataSetName="frxDsReport1"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9">
    <TfrxMasterData Name="MasterData1" Height="100" Top="0" Width="718" DataSet="frxDsReport1" DataSetName="frxDsReport1">
)" + bandContent +
           R"(
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";
}

const std::string kValueMemo =
    R"(<TfrxMemoView Name="Nilai" Left="0" Top="0" Width="400" Height="20" Text="[frxDsReport1.&#34;v&#34;]"/>)";

// Picture views p0.. over columns p0.. of the first query's row.
std::string pictureViews(int count)
{
    std::string views;
    for (int k = 0; k < count; ++k)
        views += "<TfrxPictureView Name=\"Gambar" + std::to_string(k) + "\" Left=\"" +
                 std::to_string(20 * k) + "\" Top=\"30\" Width=\"20\" Height=\"20\" DataField=\"p" +
                 std::to_string(k) + "\" DataSetName=\"frxDsReport1\"/>\n";
    return views;
}

std::string pictureColumns(int count, std::uint32_t side)
{
    std::string columns;
    for (int k = 0; k < count; ++k)
        columns += ", x'" + hex(greyPng(side, static_cast<unsigned char>(20 * k + 10))) + "' AS p" +
                   std::to_string(k);
    return columns;
}

// `count` small memos, as a template of generated listings has them.
std::string smallMemos(int count)
{
    std::string memos;
    for (int k = 0; k < count; ++k)
        memos += "<TfrxMemoView Name=\"M" + std::to_string(k) +
                 "\" Left=\"0\" Top=\"0\" Width=\"10\" Height=\"10\" Text=\"x\"/>\n";
    return memos;
}

// `rows` rows of a megabyte each.
std::string wideRows(int rows)
{
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(rows) + ") SELECT i AS v, zeroblob(1000000) AS w FROM n";
}

struct BudgetCase {
    const char* label;
    std::string reportTemplate;
    std::string query1, query2;
    const char* output;  // the format
    bool queryTwoFails;  // the rows of query 2 are what does not fit
};

class RunMemoryBudget : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TEVOL_DB_PASSWORD", kKey, 1);
        fs::create_directories(appData() + "/report");
        fs::create_directories(appData() + "/query");
        writeSampleDatabase(appData() + "/tevol.db",
                            "CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER);"
                            "INSERT INTO anggaran VALUES ('B17', 2026);");
    }
    void TearDown() override { ::unsetenv("TEVOL_DB_PASSWORD"); }

    std::string appData() const { return scratch_ / "data/TEVOL"; }
    std::string printedQueryPath(int n) const
    {
        return appData() + "//query/R01-q" + std::to_string(n) + ".sql";
    }
    std::string output(const std::string& format) const { return scratch_ / ("out/r." + format); }

    void lay(const BudgetCase& c) const
    {
        writeFile(appData() + "/report/R01.fr3", c.reportTemplate);
        writeFile(appData() + "/query/R01-q1.sql", c.query1);
        writeFile(appData() + "/query/R01-q2.sql", c.query2);
        writeFile(appData() + "/query/R01-q3.sql", "SELECT 1");
    }

    // The whole run in this process, with the test's budget; its printed lines.
    Lines run(const std::string& format) const
    {
        run::RunEnvironment environment;
        environment.arguments = {"/ID:R01", "/ID_Anggaran:B17", "/FileName:" + (scratch_ / "out/r"),
                                 "/Output:" + format};
        environment.userDataFolder = scratch_ / "data";
        environment.keySetting = kKey;
        environment.instant = std::chrono::system_clock::now();
        environment.memoryBudget = kBudget;
        std::ostringstream printed;
        run::LineWriter out(printed);
        run::performRun(environment, out);
        Lines lines;
        std::istringstream in(printed.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
        return lines;
    }

    ScratchDir scratch_;
};

TEST_F(RunMemoryBudget, InputsThatAddUpPastTheBudgetEndTheRunWithTheOutOfMemoryLineAndNoFile)
{
    const BudgetCase cases[] = {
        // Eight pictures of 16 MiB each decoded, kept by the JPEG export for later pages.
        {"pictures", templateOf(kValueMemo + pictureViews(8)), "SELECT 1 AS v" + pictureColumns(8, 2048),
         "SELECT 1", "jpg", false},
        // 60,000 small memos: a 4 MiB template whose model takes more than the budget.
        {"template", templateOf(smallMemos(60000)), "SELECT 1 AS v", "SELECT 1", "pdf", false},
        // Two queries of 30 MiB of rows each: either alone fits.
        {"rows", templateOf(kValueMemo), wideRows(30), wideRows(30), "pdf", true},
        {"StringOfChar",
         templateOf(kValueMemo,
                    "var s: String;&#13;&#10;begin&#13;&#10;  s := StringOfChar(&#39;x&#39;, "
                    "2000000000);&#13;&#10;end."),
         "SELECT 1 AS v", "SELECT 1", "pdf", false},
        {"doubling",
         templateOf(kValueMemo,
                    "var s: String; i: Integer;&#13;&#10;begin&#13;&#10;  s := &#39;x&#39;;&#13;&#10;  for i "
                    ":= 1 to 40 do s := s + s;&#13;&#10;end."),
         "SELECT 1 AS v", "SELECT 1", "pdf", false},
        {"SetLength",
         templateOf(kValueMemo,
                    "var s: String;&#13;&#10;begin&#13;&#10;  SetLength(s, 2000000000);&#13;&#10;end."),
         "SELECT 1 AS v", "SELECT 1", "pdf", false},
        {"StringReplace",
         templateOf(kValueMemo,
                    "var s: String; i: Integer;&#13;&#10;begin&#13;&#10;  s := StringOfChar(&#39;x&#39;, "
                    "1000000);&#13;&#10;  for i := 1 to 10 do s := StringReplace(s, &#39;x&#39;, "
                    "&#39;xxxxxxxx&#39;, [rfReplaceAll]);&#13;&#10;end."),
         "SELECT 1 AS v", "SELECT 1", "pdf", false},
        // A memo's expression that fails past the budget is no value to leave empty.
        {"memo expression",
         templateOf(
             R"(<TfrxMemoView Name="Isi" Left="0" Top="0" Width="400" Height="20" Text="[Length(StringOfChar(&#39;y&#39;, 900000000))]"/>)"),
         "SELECT 1 AS v", "SELECT 1", "pdf", false},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.label);
        lay(c);
        const Lines expected =
            c.queryTwoFails ? Lines{"Error Query 2 -> Load File Query: " + printedQueryPath(2), kOutOfMemory}
                            : Lines{kOutOfMemory};
        EXPECT_EQ(run(c.output), expected);
        EXPECT_FALSE(fs::exists(output(c.output)));
        fs::remove_all(scratch_ / "out");
    }
}

TEST_F(RunMemoryBudget, AReportThatFitsTheSameBudgetIsWritten)
{
    // A 1 MiB memo, a picture of 16 MiB decoded, ten rows of a megabyte and a script
    // text of a few megabytes: each piece well within the budget and all of them together.
    const std::string memo =
        R"(<TfrxMemoView Name="Panjang" Left="0" Top="60" Width="700" Height="20" Text="[StringOfChar(&#39;a&#39;, 1048576)]"/>)";
    const BudgetCase fits{
        "fits",
        templateOf(kValueMemo + pictureViews(1) + memo,
                   "var s: String;&#13;&#10;begin&#13;&#10;  s := StringOfChar(&#39;z&#39;, "
                   "4000000);&#13;&#10;end."),
        "SELECT 'baris ' || i AS v" + pictureColumns(1, 2048) +
            " FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
            "SELECT i FROM n)",
        wideRows(10),
        "",
        false};
    lay(fits);
    for (const char* format : {"pdf", "jpg"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(run(format), Lines{output(format)});
        ASSERT_TRUE(fs::exists(output(format)));
        EXPECT_GT(fs::file_size(output(format)), 0u);
    }
    const std::string text = pdfText(output("pdf"));
    EXPECT_NE(text.find("baris 3"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("aaaaaaaaaa"), std::string::npos);
}

}  // namespace
}  // namespace pt::testing
