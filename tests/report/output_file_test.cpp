/*
 * Checks exportReport, which turns a prepared report into bytes with an exporter picked from the
 * format text, and writeOutputFile, which puts such bytes in a file. The format cases compare the
 * leading bytes, and the picture cases count how often each shared picture is decoded. Other cases
 * check that a file is replaced whole, that a folder in the way raises EFCreateError, and that the
 * fixed date and the document fields reach the PDF and the workbook, read back with qpdf and
 * unzip.
 */
#include "report/output_file.h"

#include "base/errors.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "support/missing_tool.h"

namespace pt::report {
namespace {

namespace fs = std::filesystem;

// One page holding one shape: the smallest report every exporter can write.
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

// The whole file, read in binary so no line endings are changed.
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
void PrintTo(const FormatCase& c, std::ostream* os) { *os << '"' << c.output << '"'; }

class ExportByName : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ExportByName, ChoosesTheExporterByTheExactText)
{
    engine::ErrorSink errors;
    // The date is passed as time 0. joined puts all the byte blocks together into one string.
    const std::string bytes = exportReport(onePage(), GetParam().output, errors, std::time_t{0}).joined();
    // Every case, including an unknown format, must leave the error sink empty.
    EXPECT_TRUE(errors.empty());
    // An unknown format gives no bytes and no error.
    if (GetParam().leadingBytes.empty())
        EXPECT_EQ(bytes, "");
    else
        EXPECT_EQ(bytes.substr(0, GetParam().leadingBytes.size()), GetParam().leadingBytes);
}

// The match is exact: "PDF" in upper case and " pdf" with a leading space give nothing, and
// neither do xls, doc or docx.
INSTANTIATE_TEST_SUITE_P(Formats, ExportByName,
                         ::testing::Values(FormatCase{"pdf", "%PDF-1.7"}, FormatCase{"xlsx", "PK\x03\x04"},
                                           FormatCase{"jpg", "\xFF\xD8\xFF"}, FormatCase{"PDF", ""},
                                           FormatCase{"xls", ""}, FormatCase{"doc", ""},
                                           FormatCase{"docx", ""}, FormatCase{" pdf", ""}));

// A picture that counts how often an exporter decodes it.
class CountingPicture final : public engine::PictureSource {
public:
    // A 4 by 4 raster of one opaque colour, 16 RGBA pixels in all.
    explicit CountingPicture(engine::Color color)
    {
        auto raster = std::make_shared<engine::Raster>();
        raster->width = raster->height = 4;
        for (int i = 0; i < 16; ++i)
            raster->rgba.insert(raster->rgba.end(), {color.r, color.g, color.b, 255});
        raster_ = raster;
    }
    int width() const override { return 4; }
    int height() const override { return 4; }
    // With no JPEG bytes to copy, an exporter can only draw the picture by calling pixels, and
    // each call is counted.
    std::string_view jpegBytes() const override { return {}; }
    std::shared_ptr<const engine::Raster> pixels() const override
    {
        // decodes is mutable so that the const pixels can count.
        ++decodes;
        return raster_;
    }
    mutable int decodes = 0;

private:
    std::shared_ptr<const engine::Raster> raster_;
};

struct DecodeCase {
    const char* output;
    int logoDecodes;   // a logo drawn twice on each of three pages
    int photoDecodes;  // a photo on the first page only
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << '"' << c.output << '"'; }

class PictureDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PictureDecoding, OnlyFormatsThatDrawPicturesDecodeThemAndOnlyOnce)
{
    const auto logo = std::make_shared<CountingPicture>(engine::Color::rgb(255, 0, 0));
    const auto photo = std::make_shared<CountingPicture>(engine::Color::rgb(0, 0, 255));
    engine::PreparedReport report;
    for (int p = 0; p < 3; ++p) {
        engine::PreparedPage page;
        // Each added item shares the given picture. The logo is added twice on each of the three
        // pages, six times in all, and the photo once on page 1.
        auto add = [&](const std::shared_ptr<CountingPicture>& picture, engine::Rect box) {
            engine::PreparedItem item;
            item.name = "Picture";
            item.box = box;
            item.content = engine::PictureContent{picture, box, ""};
            page.items.push_back(item);
        };
        add(logo, {40, 40, 40, 40});
        add(logo, {400, 40, 40, 40});
        if (p == 0)
            add(photo, {40, 200, 80, 80});
        report.pages.push_back(page);
    }
    engine::ErrorSink errors;
    const std::string bytes = exportReport(report, GetParam().output, errors, std::time_t{0}).joined();
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(bytes.empty());
    // PDF, JPEG and XLSX decode each picture once however often it is drawn; HTML decodes none yet
    // still gives bytes.
    EXPECT_EQ(logo->decodes, GetParam().logoDecodes);
    EXPECT_EQ(photo->decodes, GetParam().photoDecodes);
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureDecoding,
                         ::testing::Values(DecodeCase{"pdf", 1, 1}, DecodeCase{"jpg", 1, 1},
                                           DecodeCase{"xlsx", 1, 1}, DecodeCase{"html", 0, 0}));

// Two exports with the same date must match byte for byte, so nothing else in the PDF may vary
// between runs.
TEST(ExportReport, SameDateGivesTheSamePdf)
{
    engine::ErrorSink errors;
    const std::time_t date = 1760000000;
    EXPECT_EQ(exportReport(onePage(), "pdf", errors, date).joined(),
              exportReport(onePage(), "pdf", errors, date).joined());
}

class OutputFileWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder named by process id keeps test processes apart. remove_all first clears
        // anything a failed run left behind.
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
    // The old file is 10000 bytes. Afterwards only the 9 new bytes may be left, with no tail of
    // the old content.
    std::ofstream(target, std::ios::binary) << std::string(10000, 'Z');
    writeOutputFile(target.string(), "new bytes");
    EXPECT_EQ(read(target), "new bytes");
}

TEST_F(OutputFileWrite, BytesInBlocksAreWrittenWholeInOrder)
{
    const fs::path target = folder_ / "r.jpg";
    std::ofstream(target, std::ios::binary) << std::string(5 * ByteBlocks::kBlockSize, 'Z');
    std::string expected;
    ByteBlocks bytes;
    for (char c : {'a', 'b', 'c'}) {
        // Each piece is 11 bytes longer than a block and "tail" is adopted after them. More than
        // three blocks means the file is written from several blocks, which must come out whole
        // and in order.
        const std::string piece(ByteBlocks::kBlockSize + 11, c);
        bytes.append(piece);
        expected += piece;
    }
    bytes.adopt("tail");
    expected += "tail";
    ASSERT_GT(bytes.blocks().size(), 3u);
    writeOutputFile(target.string(), bytes);
    EXPECT_EQ(read(target), expected);
}

TEST_F(OutputFileWrite, NoBytesGiveAnEmptyFile)
{
    const fs::path target = folder_ / "r.docx";
    std::ofstream(target, std::ios::binary) << "old";
    // Empty bytes must still create the file, at zero length, with the old contents gone.
    writeOutputFile(target.string(), "");
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(OutputFileWrite, AFolderInTheWayIsACreateError)
{
    const fs::path target = folder_ / "taken";
    // A directory already at the target path must make the write throw EFCreateError. Its message
    // starts with the quoted path followed by ". ".
    fs::create_directory(target);
    try {
        writeOutputFile(target.string(), "x");
        FAIL() << "a folder was overwritten";
    } catch (const EFCreateError& error) {
        EXPECT_TRUE(
            error.line().starts_with("EFCreateError: Cannot create file \"" + target.string() + "\". "))
            << error.line();
    }
}

// The PDF's objects as text: qpdf writes them uncompressed and outside object streams.
std::string pdfObjectsText(const std::string& pdf)
{
    // qpdf --qdf with object streams disabled writes every object as plain text, so the dictionary
    // entries can be found with find. A failed qpdf run fails the calling test through the EXPECT
    // on its exit code.
    test::ScratchDir scratch;
    test::writeFile(scratch / "in.pdf", pdf);
    const test::CommandResult result =
        test::runCommand("qpdf --qdf --object-streams=disable " + test::shellQuote(scratch / "in.pdf") + " " +
                         test::shellQuote(scratch / "out.pdf"));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return test::readFile(scratch / "out.pdf");
}

TEST(ExportReport, XlsxNamesTheProgram)
{
    if (!test::haveProgram("unzip"))
        PT_MISSING() << "unzip not installed";
    engine::ErrorSink errors;
    test::ScratchDir scratch;
    // The workbook is written to disk so that unzip -p can print docProps/app.xml, which must name
    // the program as its Application.
    test::writeFile(scratch / "r.xlsx", exportReport(onePage(), "xlsx", errors, 0).joined());
    const test::CommandResult app =
        test::runCommand("unzip -p " + test::shellQuote(scratch / "r.xlsx") + " docProps/app.xml");
    EXPECT_NE(app.output.find("<Application>printtevol</Application>"), std::string::npos) << app.output;
}

TEST(ExportReport, PdfCarriesTheApplicationsDocumentInformation)
{
    if (!test::haveProgram("qpdf"))
        PT_MISSING() << "qpdf not installed";
    engine::ErrorSink errors;
    // With a fixed time, the CreationDate entry is expected in exactly the form given, with a
    // +00'00' offset.
    const std::string bytes = pdfObjectsText(exportReport(onePage(), "pdf", errors, 1760000000).joined());
    for (const char* entry :
         {"/Author (TEVOL budgeting application)", "/Subject (Report PELIND)", "/Creator (Ulvarno)",
          "/Lang (id-ID)", "/CreationDate (D:20251009085320+00'00')"})
        EXPECT_NE(bytes.find(entry), std::string::npos) << entry;
}

}  // namespace
}  // namespace pt::report
