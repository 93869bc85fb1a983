// Damaged templates, many variants from a fixed seed: every one loads into some report
// with load errors and never crashes or throws.

#include "model_fixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace pt::engine::model {
namespace {

using testing::fixturePath;
using testing::readBytes;

constexpr int kVariantsPerTemplate = 1500;

const char* const kTemplates[] = {
    "budget_report.fr3", "every_class.fr3", "propdata_collections.fr3", "ansi_in_utf8.fr3", "fonts.fr3",
};

// Loads the bytes and checks what holds for every input: no exception, and every load
// error line is a readable, non-empty text.
void loadAndCheck(const std::string& bytes, ErrorSink& errors, Report& report)
{
    ASSERT_NO_THROW(report = loadReportFromBytes(bytes, errors, PT_FIXTURES_DIR "/model"));
    for (const std::string& line : errors.lines())
        ASSERT_FALSE(line.empty());
}

TEST(DamagedTemplates, TruncatedAnywhereGivesALoadError)
{
    std::mt19937 random(20240601);
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        std::string original = readBytes(fixturePath(name));
        ASSERT_FALSE(original.empty());
        size_t closing = original.rfind("</TfrxReport>");
        ASSERT_NE(closing, std::string::npos);
        std::uniform_int_distribution<size_t> cutAt(0, closing);
        for (int i = 0; i < kVariantsPerTemplate; ++i) {
            size_t cut = cutAt(random);
            ErrorSink errors;
            Report report;
            loadAndCheck(original.substr(0, cut), errors, report);
            // The closing tag is gone, so the text is never complete XML.
            ASSERT_FALSE(errors.empty()) << "cut at " << cut;
        }
    }
}

TEST(DamagedTemplates, CorruptedBytesNeverCrash)
{
    std::mt19937 random(77);
    const std::string nasty = "<>\"&;#=/\x00\xFF\xC3";
    size_t withErrors = 0, total = 0;
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        std::string original = readBytes(fixturePath(name));
        std::uniform_int_distribution<size_t> position(0, original.size() - 1);
        std::uniform_int_distribution<int> byteValue(0, 255);
        std::uniform_int_distribution<int> edits(1, 12);
        std::uniform_int_distribution<size_t> nastyChar(0, nasty.size() - 1);
        for (int i = 0; i < kVariantsPerTemplate; ++i) {
            std::string damaged = original;
            int count = edits(random);
            for (int e = 0; e < count; ++e) {
                size_t at = position(random) % damaged.size();
                switch (e % 4) {
                case 0: damaged[at] = char(byteValue(random)); break;
                case 1: damaged[at] = nasty[nastyChar(random)]; break;
                case 2: damaged.erase(at, 1 + at % 7); break;
                default: damaged.insert(at, damaged.substr(position(random) % damaged.size(), 9)); break;
                }
                if (damaged.empty())
                    damaged = "<";
            }
            ErrorSink errors;
            Report report;
            loadAndCheck(damaged, errors, report);
            ++total;
            if (!errors.empty())
                ++withErrors;
        }
    }
    // Most damage breaks the XML; the reader must notice rather than load silently.
    EXPECT_GT(withErrors, total / 2);
}

TEST(DamagedTemplates, CorruptedPropertyDataIsSurvived)
{
    std::string original = readBytes(fixturePath("every_class.fr3"));
    size_t start = original.find("Picture.PropData=\"") + 18;
    size_t end = original.find('"', start);
    ASSERT_LT(start, end);
    std::mt19937 random(5);
    const std::string hexDigits = "0123456789ABCDEF";
    std::uniform_int_distribution<size_t> position(start, end - 1);
    std::uniform_int_distribution<size_t> digit(0, 15);
    for (int i = 0; i < kVariantsPerTemplate; ++i) {
        std::string damaged = original;
        for (int e = 0; e < 4; ++e)
            damaged[position(random)] = hexDigits[digit(random)];
        if (i % 3 == 0)
            damaged.erase(position(random), 1);  // odd length
        ErrorSink errors;
        Report report;
        loadAndCheck(damaged, errors, report);
        // The XML around the picture is intact: the rest of the report is all there.
        ASSERT_TRUE(errors.empty());
        ASSERT_NE(report.findView("Barcode2D1"), nullptr);
    }
}

TEST(DamagedTemplates, DeepNestingIsCutOffNotFollowed)
{
    const int depth = 20000;
    std::string bands, closing;
    for (int i = 0; i < depth; ++i) {
        bands += "<TfrxMasterData Name=\"B" + std::to_string(i) + "\">";
        closing += "</TfrxMasterData>";
    }
    std::string text =
        "<TfrxReport><TfrxReportPage Name=\"Page1\">" + bands + closing + "</TfrxReportPage></TfrxReport>";
    ErrorSink errors;
    Report report;
    loadAndCheck(text, errors, report);
    ASSERT_EQ(report.pages.size(), 1u);
    EXPECT_FALSE(report.pages[0]->bands.empty());
    EXPECT_LT(report.pages[0]->bands.size(), size_t(depth));

    // The same depth of overrides in an inherited template.
    std::string overrides, ends;
    for (int i = 0; i < depth; ++i) {
        overrides += "<inherited Name=\"X" + std::to_string(i) + "\">";
        ends += "</inherited>";
    }
    ErrorSink inheritedErrors;
    loadAndCheck("<inherited ParentReport=\"inherited_parent.fr3\">" + overrides + ends + "</inherited>",
                 inheritedErrors, report);
    EXPECT_FALSE(inheritedErrors.empty());
}

}  // namespace
}  // namespace pt::engine::model
