// The font-folder source (the Windows program's way to find fonts) over a folder of
// known files, and checked against fontconfig where both see the same files.
#include "engine/text/font_folder_source.h"
#include "engine/text/font_library.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include "support/missing_tool.h"

namespace pt::engine {
namespace {

namespace fs = std::filesystem;

const fs::path kLiberation = "/usr/share/fonts/truetype/liberation2";
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";

// A folder with a handful of fonts, as the Windows font folder would hold them.
class FontFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kLiberation / "LiberationSans-Regular.ttf") ||
            !fs::exists(kDejaVu / "DejaVuSans.ttf"))
            PT_MISSING() << "fonts-liberation2 and fonts-dejavu-core needed";
        folder_ = fs::temp_directory_path() /
                  ("pt-font-folder-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        for (const char* name :
             {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
              "LiberationSerif-Regular.ttf", "LiberationMono-Regular.ttf"})
            fs::copy_file(kLiberation / name, folder_ / name);
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSansCondensed.ttf"})
            fs::copy_file(kDejaVu / name, folder_ / name);
        std::ofstream(folder_ / "readme.txt") << "not a font";
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string fileOf(const FontFile& font) const { return fs::path(font.file).filename().string(); }

    fs::path folder_;
};

struct MatchCase {
    const char* family;
    bool bold, italic;
    const char* file;
};

TEST_F(FontFolder, FamiliesResolveByNameThenStandInThenDefault)
{
    FontFolderSource source({folder_.string()});
    EXPECT_EQ(source.faceCount(), 7u);
    const MatchCase cases[] = {
        {"Liberation Sans", false, false, "LiberationSans-Regular.ttf"},
        {"liberation sans", true, false, "LiberationSans-Bold.ttf"},
        {"Liberation Sans", false, true, "LiberationSans-Italic.ttf"},
        // No bold italic face: the italic one wins, a wrong slant weighing more.
        {"Liberation Sans", true, true, "LiberationSans-Italic.ttf"},
        {"Arial", false, false, "LiberationSans-Regular.ttf"},  // through its stand-in
        {"Arial", true, false, "LiberationSans-Bold.ttf"},
        {" Times New Roman ", false, false, "LiberationSerif-Regular.ttf"},
        {"@Courier New", false, false, "LiberationMono-Regular.ttf"},
        // The condensed face is a family of its own, not a style of DejaVu Sans.
        {"DejaVu Sans", false, false, "DejaVuSans.ttf"},
        {"Tahoma", false, false, "DejaVuSansCondensed.ttf"},
        // Unknown families get the defaults: Arial is missing here, its stand-in next.
        {"Some Foundry Face", false, false, "LiberationSans-Regular.ttf"},
        {"", false, false, "LiberationSans-Regular.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.family) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        EXPECT_EQ(fileOf(source.match(c.family, c.bold, c.italic)), c.file);
    }
}

TEST_F(FontFolder, CandidatesForACharacterAreOnlyFacesThatHaveIt)
{
    FontFolderSource source({folder_.string()});
    // U+2603 (snowman) is in DejaVu Sans and not in Liberation.
    const auto snowman = source.candidatesFor(U'\u2603', "Liberation Sans", false, false);
    ASSERT_FALSE(snowman.empty());
    for (const FontFile& font : snowman)
        EXPECT_EQ(fileOf(font).rfind("DejaVuSans", 0), 0u) << font.file;
    EXPECT_EQ(fileOf(snowman.front()), "DejaVuSans.ttf");  // a default family before the rest
    // The asked family comes first when it has the character.
    const auto letter = source.candidatesFor(U'A', "Liberation Serif", false, false);
    ASSERT_FALSE(letter.empty());
    EXPECT_EQ(fileOf(letter.front()), "LiberationSerif-Regular.ttf");
    EXPECT_TRUE(source.candidatesFor(U'\U0010FFFD', "Liberation Sans", false, false).empty());
}

TEST_F(FontFolder, FontLibraryFallsBackThroughTheSource)
{
    FontLibrary fonts(std::make_unique<FontFolderSource>(std::vector<std::string>{folder_.string()}));
    const FontFace& primary = fonts.face("Arial", false, false);
    EXPECT_EQ(primary.ref()->postScriptName, "LiberationSans");
    EXPECT_EQ(&fonts.faceFor(primary, U'A', false, false), &primary);
    EXPECT_EQ(fonts.faceFor(primary, U'\u2603', false, false).ref()->postScriptName, "DejaVuSans");
    // Synthetic styles are decided by the face, whatever the source.
    const FontFace& boldItalic = fonts.face("Arial", true, true);
    EXPECT_EQ(boldItalic.ref()->postScriptName, "LiberationSans-Italic");
    EXPECT_TRUE(boldItalic.ref()->syntheticBold);
    EXPECT_FALSE(boldItalic.ref()->syntheticItalic);
}

TEST(FontFolderSourceEdges, MissingFoldersAndEmptyFoldersGiveNoFont)
{
    FontFolderSource source({"/nonexistent/fonts", ""});
    EXPECT_EQ(source.faceCount(), 0u);
    EXPECT_TRUE(source.match("Arial", false, false).file.empty());
    EXPECT_FALSE(source.hasAnyFont());
    // A library with no font at all is refused when it is made, before any text.
    try {
        FontLibrary fonts(std::make_unique<FontFolderSource>(std::vector<std::string>{"/nonexistent/fonts"}));
        ADD_FAILURE() << "a library without fonts was made";
    } catch (const pt::Exception& error) {
        EXPECT_EQ(error.line(), "Exception: No font is installed");
    }
}

// Where the folder holds the files fontconfig picks, both sources choose the same face:
// the Windows program then lays text out exactly as the Linux one.
TEST(FontSourcesAgree, SameFilesForTheTemplateFamilies)
{
    if (!fs::exists(kLiberation) || !fs::exists(kDejaVu))
        PT_MISSING() << "fonts-liberation2 and fonts-dejavu-core needed";
    auto system = makeSystemFontSource();
    FontFolderSource folders({kLiberation.string(), kDejaVu.string()});
    for (const char* family :
         {"Arial", "Times New Roman", "Courier New", "Liberation Sans", "Verdana", "Tahoma"})
        for (bool bold : {false, true})
            for (bool italic : {false, true}) {
                SCOPED_TRACE(std::string(family) + (bold ? " bold" : "") + (italic ? " italic" : ""));
                const FontFile expected = system->match(family, bold, italic);
                if (fs::path(expected.file).parent_path() != kLiberation &&
                    fs::path(expected.file).parent_path() != kDejaVu)
                    continue;  // fontconfig found it elsewhere
                EXPECT_EQ(folders.match(family, bold, italic), expected);
            }
}

#ifndef _WIN32
std::string fcMatch(const std::string& pattern)
{
    std::string file;
    FILE* pipe = ::popen(("fc-match -f '%{file}' '" + pattern + "'").c_str(), "r");
    if (!pipe)
        return file;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        file += buffer;
    ::pclose(pipe);
    return file;
}

// The Windows tests copy into their Fonts folder the files fc-match names for the
// stand-ins; the Linux program must choose those very files (the later revision where
// two packages install one family).
TEST(FontSourcesAgree, LinuxChoosesTheFilesFcMatchNames)
{
    FontLibrary fonts;
    const std::pair<const char*, const char*> cases[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Calibri", "Carlito"},
        {"Verdana", "DejaVu Sans"},
    };
    for (const auto& [family, standIn] : cases)
        for (bool bold : {false, true}) {
            SCOPED_TRACE(std::string(family) + (bold ? " bold" : ""));
            const std::string expected = fcMatch(std::string(standIn) + (bold ? ":style=Bold" : ""));
            ASSERT_FALSE(expected.empty()) << "fc-match is missing";
            EXPECT_EQ(fonts.face(family, bold, false).ref()->file, expected);
        }
}
#endif

}  // namespace
}  // namespace pt::engine
