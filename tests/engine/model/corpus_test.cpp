// Real templates from many applications and designer versions: each loads without a
// crash, reports only classes outside the supported set, and yields readable text.

#include "engine/model/reader.h"

#include "base/encoding.h"
#include "base/strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include "support/missing_tool.h"

namespace pt::engine::model {
namespace {

namespace fs = std::filesystem;

// Lists the .fr3 files directly inside the corpus directory, sorted by path so every run visits
// them in the same order. Because the error_code overload is used, a missing or unreadable
// directory gives an empty list instead of an exception.
std::vector<fs::path> corpusTemplates()
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(PT_CORPUS_DIR, ec))
        if (entry.path().extension() == ".fr3")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Classes a template may hold (the rest are load errors).
bool isSupportedClass(std::string_view name)
{
    // Names are compared without regard to letter case, so an error naming a supported class in
    // any casing still counts as supported.
    static const std::set<std::string, pt::LessIgnoreCase> supported = {
        "TfrxReportPage",    "TfrxDMPPage",     "TfrxDialogPage",  "TfrxDataPage",     "TfrxReportTitle",
        "TfrxReportSummary", "TfrxPageHeader",  "TfrxPageFooter",  "TfrxColumnHeader", "TfrxColumnFooter",
        "TfrxHeader",        "TfrxFooter",      "TfrxMasterData",  "TfrxDetailData",   "TfrxSubdetailData",
        "TfrxDataBand4",     "TfrxDataBand5",   "TfrxDataBand6",   "TfrxGroupHeader",  "TfrxGroupFooter",
        "TfrxChild",         "TfrxOverlay",     "TfrxMemoView",    "TfrxSysMemoView",  "TfrxPictureView",
        "TfrxLineView",      "TfrxShapeView",   "TfrxSubreport",   "TfrxCheckBoxView", "TfrxBarCodeView",
        "TfrxBarcode2DView", "TfrxDMPMemoView", "TfrxDMPLineView",
    };
    return supported.count(name) > 0;
}

// Text read in the wrong code page shows as runs of Latin-1 letters ("Îò÷¸ò") or as
// "Ð"/"Ñ" followed by a C1 or Latin-1 sign (UTF-8 Cyrillic read as Western).
std::string mojibakeIn(std::string_view text)
{
    // EF BF BD is the UTF-8 encoding of U+FFFD, the replacement character left where bytes could
    // not be decoded.
    if (text.find("\xEF\xBF\xBD") != std::string_view::npos)
        return "U+FFFD";
    size_t pos = 0;
    int latinRun = 0;
    char32_t previous = 0;
    while (pos < text.size()) {
        char32_t cp = nextCodePoint(text, pos);
        // 0xD7 and 0xF7 are the multiplication and division signs, the only non-letters from
        // U+00C0 to U+00FF. Any other code point resets the run, so up to two accented letters in
        // a row still pass.
        bool latin1Letter = cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7;
        latinRun = latin1Letter ? latinRun + 1 : 0;
        if (latinRun >= 3)
            return "a run of Latin-1 letters";
        // UTF-8 Cyrillic letters use lead byte D0 or D1 and a continuation byte from 80 to BF.
        // Read as Latin-1 and re-encoded, each such letter becomes U+00D0 or U+00D1 followed by a
        // code point in that range.
        if ((previous == 0xD0 || previous == 0xD1) && cp >= 0x80 && cp <= 0xBF)
            return "\"Ð\" or \"Ñ\" pairs";
        previous = cp;
    }
    return {};
}

template <class F>
void forEachView(Report& report, F&& visit)
{
    // Visits the views placed directly on a page first, then the views of each band in band order.
    // Only these two levels are walked.
    for (auto& page : report.pages) {
        for (auto& view : page->views)
            visit(*view);
        for (auto& band : page->bands)
            for (auto& view : band->views)
                visit(*view);
    }
}

TEST(Corpus, EveryTemplateLoadsWithReadableText)
{
    auto files = corpusTemplates();
    if (files.empty())
        PT_MISSING() << "no corpus at " << PT_CORPUS_DIR;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        ErrorSink errors;
        Report report;
        // ASSERT_NO_THROW returns from the test body, so a throw on one file ends the whole test
        // rather than just that file's checks.
        ASSERT_NO_THROW(report = loadReportFromFile(file.string(), errors));
        for (const std::string& line : errors.lines()) {
            // rfind at position 0 is a starts-with test. The 18 characters of that prefix are what
            // substr skips to reach the class name, which must lie outside the supported set.
            ASSERT_EQ(line.rfind("Cannot find class ", 0), 0u) << line;
            EXPECT_FALSE(isSupportedClass(line.substr(18))) << line;
        }
        size_t views = 0;
        forEachView(report, [&](View& view) {
            ++views;
            if (const Memo* memo = view.memo()) {
                // Memo text must be valid UTF-8 and free of the mojibake patterns. Variable values
                // and the script text below get only the mojibake check.
                EXPECT_TRUE(isValidUtf8(memo->text)) << view.name;
                std::string problem = mojibakeIn(memo->text);
                EXPECT_TRUE(problem.empty()) << view.name << ": " << problem << " in " << memo->text;
            }
        });
        EXPECT_GT(views, 0u);
        for (const Variable& variable : report.variables)
            EXPECT_TRUE(mojibakeIn(variable.value).empty()) << variable.name << " = " << variable.value;
        EXPECT_TRUE(mojibakeIn(report.scriptText).empty());
    }
}

TEST(Corpus, EmbeddedPicturesAreWholeImages)
{
    auto files = corpusTemplates();
    if (files.empty())
        PT_MISSING() << "no corpus at " << PT_CORPUS_DIR;
    size_t pictures = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        ErrorSink errors;
        Report report = loadReportFromFile(file.string(), errors);
        forEachView(report, [&](View& view) {
            // Pictures with no embedded bytes are skipped, so only image data that was actually
            // loaded is counted and checked.
            if (!view.is<Picture>() || view.as<Picture>().bytes.empty())
                return;
            const Picture& picture = view.as<Picture>();
            ++pictures;
            switch (picture.format) {
            case PictureFormat::Png:
                // A PNG ends with the IEND chunk: four type bytes followed by a four-byte CRC,
                // which puts the type eight bytes from the end.
                EXPECT_EQ(picture.bytes.substr(picture.bytes.size() - 8, 4), "IEND") << view.name;
                break;
            case PictureFormat::Jpeg:
                // FF D9 is the JPEG end-of-image marker; finding it anywhere in the bytes is
                // enough for this check.
                EXPECT_NE(picture.bytes.rfind("\xFF\xD9"), std::string::npos) << view.name;
                break;
            case PictureFormat::Bmp: {
                // The bitmap header's file size matches the bytes.
                ASSERT_GE(picture.bytes.size(), 6u);
                // Bytes 2 to 5 of a BMP file header hold the file size, little-endian. The top
                // byte is widened to 32 bits before the 24-bit shift so it never lands in the sign
                // bit of an int.
                std::uint32_t size = std::uint8_t(picture.bytes[2]) | std::uint8_t(picture.bytes[3]) << 8 |
                                     std::uint8_t(picture.bytes[4]) << 16 |
                                     std::uint32_t(std::uint8_t(picture.bytes[5])) << 24;
                EXPECT_EQ(size, picture.bytes.size()) << view.name;
                break;
            }
            default:
                ADD_FAILURE() << view.name << " holds an unrecognised picture (" << picture.graphicClass
                              << ")";
            }
        });
    }
    // The count runs across the whole corpus, so at least one checked picture is required overall,
    // not one per file.
    EXPECT_GT(pictures, 0u);
}

}  // namespace
}  // namespace pt::engine::model
