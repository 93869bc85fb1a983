// The face each template family gets from one fixed set of font files, seen through the
// system's own font source: fontconfig in the Linux build, the Windows font folder in
// the Windows one. The same table holds for both, so both lay text out alike.
#include "engine/text/font_folder_source.h"
#include "engine/text/font_library.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace pt::engine {
namespace {

namespace fs = std::filesystem;

const fs::path kFontRoot = "/usr/share/fonts/truetype";

// The files the table below is written for (Debian's font packages of install-deps).
const std::vector<fs::path> kFixtureFonts{
    "liberation2/LiberationSans-Regular.ttf",
    "liberation2/LiberationSans-Bold.ttf",
    "liberation2/LiberationSans-Italic.ttf",
    "liberation2/LiberationSerif-Regular.ttf",
    "liberation2/LiberationSerif-Bold.ttf",
    "liberation2/LiberationMono-Regular.ttf",
    "liberation/LiberationSansNarrow-Regular.ttf",
    "liberation/LiberationSansNarrow-Bold.ttf",
    "dejavu/DejaVuSans.ttf",
    "dejavu/DejaVuSans-Bold.ttf",
    "dejavu/DejaVuSansCondensed.ttf",
    "dejavu/DejaVuSansCondensed-Bold.ttf",
    "crosextra/Carlito-Regular.ttf",
    "crosextra/Carlito-Bold.ttf",
    "crosextra/Caladea-Regular.ttf",
    "noto/NotoSans-Regular.ttf",
    "noto/NotoSans-Bold.ttf",
};

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Points the system font source at a folder holding only the given files, for the
// lifetime of the object.
class SystemFontsFromFolder {
public:
    explicit SystemFontsFromFolder(const std::vector<fs::path>& files)
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() / ("pt-system-fonts-" + std::string(test->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Fonts");
        for (const fs::path& file : files) {
            if (!fs::exists(kFontRoot / file))
                ADD_FAILURE() << (kFontRoot / file) << " is missing: run scripts/install-deps";
            else
                fs::copy_file(kFontRoot / file, root_ / "Fonts" / file.filename());
        }
#ifdef _WIN32
        // The Windows source reads %WINDIR%\Fonts and the user's font folder.
        point("WINDIR", root_.string());
        point("LOCALAPPDATA", (root_ / "no-user-fonts").string());
#else
        std::ofstream(root_ / "fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (root_ / "Fonts").string()
            << "</dir><cachedir>" << (root_ / "cache").string() << "</cachedir></fontconfig>\n";
        point("FONTCONFIG_FILE", (root_ / "fonts.conf").string());
#endif
    }
    ~SystemFontsFromFolder()
    {
        for (const auto& [name, value] : saved_)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    SystemFontsFromFolder(const SystemFontsFromFolder&) = delete;
    SystemFontsFromFolder& operator=(const SystemFontsFromFolder&) = delete;

private:
    void point(const char* name, const std::string& value)
    {
        saved_.emplace_back(name, environment(name));
        ::setenv(name, value.c_str(), 1);
    }

    fs::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct ChoiceCase {
    const char* family;
    bool bold, italic;
    const char* file;
    bool syntheticBold, syntheticItalic;
};

std::string traceOf(const ChoiceCase& c)
{
    return std::string(c.family) + (c.bold ? " bold" : "") + (c.italic ? " italic" : "");
}

TEST(FamilyChoice, TemplateFamiliesGetTheSameFacesFromTheSystemSource)
{
    const SystemFontsFromFolder fonts(kFixtureFonts);
    FontLibrary library;
    const ChoiceCase cases[] = {
        {"Arial", false, false, "LiberationSans-Regular.ttf", false, false},
        {"Arial", true, false, "LiberationSans-Bold.ttf", false, false},
        {"Arial", false, true, "LiberationSans-Italic.ttf", false, false},
        // Heavy: the heaviest face of the stand-in, whatever the template's bold bit.
        {"Arial Black", false, false, "LiberationSans-Bold.ttf", false, false},
        {"Arial Black", true, false, "LiberationSans-Bold.ttf", false, false},
        {"arial black", false, true, "LiberationSans-Italic.ttf", true, false},
        {"Arial Narrow", false, false, "LiberationSansNarrow-Regular.ttf", false, false},
        {"Arial Narrow", true, false, "LiberationSansNarrow-Bold.ttf", false, false},
        {"Arial Narrow", false, true, "LiberationSansNarrow-Regular.ttf", false, true},
        {"Tahoma", false, false, "DejaVuSansCondensed.ttf", false, false},
        {"Tahoma", true, false, "DejaVuSansCondensed-Bold.ttf", false, false},
        {"Verdana", false, false, "DejaVuSans.ttf", false, false},
        {"Verdana", true, false, "DejaVuSans-Bold.ttf", false, false},
        {"Segoe UI", false, false, "NotoSans-Regular.ttf", false, false},
        {"Segoe UI", true, false, "NotoSans-Bold.ttf", false, false},
        {"Courier New", false, false, "LiberationMono-Regular.ttf", false, false},
        {"Courier New", true, false, "LiberationMono-Regular.ttf", true, false},
        {"Times New Roman", false, false, "LiberationSerif-Regular.ttf", false, false},
        {"Times New Roman", true, true, "LiberationSerif-Bold.ttf", false, true},
        {"Calibri", false, false, "Carlito-Regular.ttf", false, false},
        {"Calibri", true, false, "Carlito-Bold.ttf", false, false},
        {"Calibri Light", false, false, "Carlito-Regular.ttf", false, false},
        {"Cambria", false, false, "Caladea-Regular.ttf", false, false},
        {"Cambria", true, false, "Caladea-Regular.ttf", true, false},
        {"MS Sans Serif", false, false, "LiberationSans-Regular.ttf", false, false},
        // Faces Windows lists as families of their own, the style at the end of the name:
        // the family's stand-in in that weight, width and slant.
        {"Segoe UI Semibold", false, false, "NotoSans-Bold.ttf", false, false},
        {"Segoe UI Black", false, false, "NotoSans-Bold.ttf", false, false},
        {"Segoe UI Black", false, true, "NotoSans-Bold.ttf", false, true},
        {"Segoe UI Light", false, false, "NotoSans-Regular.ttf", false, false},
        {"Segoe UI Light Italic", false, false, "NotoSans-Regular.ttf", false, true},
        {"Franklin Gothic Heavy", false, false, "LiberationSans-Bold.ttf", false, false},
        {"Arial Narrow Bold", false, false, "LiberationSansNarrow-Bold.ttf", false, false},
        {"Bahnschrift SemiBold", false, false, "DejaVuSansCondensed-Bold.ttf", false, false},
        // An unknown narrow family keeps its width in the narrow twin of the default face.
        {"Arial Nova Cond", false, false, "LiberationSansNarrow-Regular.ttf", false, false},
        {"Tw Cen MT Condensed Extra Bold", false, false, "LiberationSansNarrow-Bold.ttf", false, false},
        // No free face has Wingdings' symbols: the default face, as for any unknown name.
        {"Wingdings", false, false, "LiberationSans-Regular.ttf", false, false},
        {"Some Foundry Face", true, false, "LiberationSans-Bold.ttf", false, false},
        {"@Arial", false, false, "LiberationSans-Regular.ttf", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(traceOf(c));
        const FontFace& face = library.face(c.family, c.bold, c.italic);
        EXPECT_EQ(fs::path(face.ref()->file).filename().string(), c.file);
        EXPECT_EQ(face.ref()->syntheticBold, c.syntheticBold);
        EXPECT_EQ(face.ref()->syntheticItalic, c.syntheticItalic);
    }
}

// A face list holding only part of a family: the nearest weight and width stand in, and
// a heavy family with no bold face installed is emboldened.
class PartialFamilies : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() /
                  ("pt-partial-families-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    void install(const std::vector<fs::path>& files)
    {
        for (const fs::path& file : files) {
            ASSERT_TRUE(fs::exists(kFontRoot / file)) << (kFontRoot / file);
            fs::copy_file(kFontRoot / file, folder_ / file.filename());
        }
    }
    fs::path folder_;
};

TEST_F(PartialFamilies, AHeavyFamilyWithoutABoldFaceIsEmboldened)
{
    install({"liberation2/LiberationSans-Regular.ttf"});
    FontLibrary fonts(std::make_unique<FontFolderSource>(std::vector{folder_.string()}));
    const FontFace& black = fonts.face("Arial Black", false, false);
    EXPECT_EQ(black.ref()->postScriptName, "LiberationSans");
    EXPECT_TRUE(black.ref()->syntheticBold);
    EXPECT_FALSE(fonts.face("Arial", false, false).ref()->syntheticBold);
}

TEST_F(PartialFamilies, WidthDecidesBetweenFacesOfOneFamily)
{
    // DejaVu Sans Condensed lists "DejaVu Sans" as its typographic family: the normal
    // face wins for Verdana, the condensed one for a narrow request of the same name.
    install({"dejavu/DejaVuSans.ttf", "dejavu/DejaVuSansCondensed.ttf"});
    FontFolderSource source({folder_.string()});
    FontRequest request = requestFor("Verdana", false, false);
    EXPECT_EQ(fs::path(source.match(request).file).filename(), "DejaVuSans.ttf");
    const std::vector<InstalledFace> faces = source.facesOfFamily("dejavu sans");
    ASSERT_EQ(faces.size(), 2u);
    request.families = {"dejavu sans"};
    request.width = 75;
    // Name first: the face whose Windows family is "DejaVu Sans" still wins ...
    EXPECT_EQ(fs::path(bestFace(faces, "dejavu sans", request)->font.file).filename(), "DejaVuSans.ttf");
    // ... and among faces that list the name alike, the nearer width.
    std::vector<InstalledFace> bothSecondary = faces;
    for (InstalledFace& face : bothSecondary)
        face.names = {"other", "dejavu sans"};
    EXPECT_EQ(fs::path(bestFace(bothSecondary, "dejavu sans", request)->font.file).filename(),
              "DejaVuSansCondensed.ttf");
    request.width = 100;
    EXPECT_EQ(fs::path(bestFace(bothSecondary, "dejavu sans", request)->font.file).filename(),
              "DejaVuSans.ttf");
}

TEST_F(PartialFamilies, CharactersMissingFromAHeavyFaceStayHeavy)
{
    // Liberation Sans has no check mark: DejaVu Sans shows it, in its bold face for the
    // heavy family as for a bold request.
    install({"liberation2/LiberationSans-Regular.ttf", "liberation2/LiberationSans-Bold.ttf",
             "dejavu/DejaVuSans.ttf", "dejavu/DejaVuSans-Bold.ttf"});
    FontLibrary fonts(std::make_unique<FontFolderSource>(std::vector{folder_.string()}));
    const struct {
        const char* family;
        bool bold;
        const char* file;
    } cases[] = {
        {"Arial", false, "DejaVuSans.ttf"},
        {"Arial", true, "DejaVuSans-Bold.ttf"},
        {"Arial Black", false, "DejaVuSans-Bold.ttf"},
        {"Segoe UI Semibold", false, "DejaVuSans-Bold.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.family) + (c.bold ? " bold" : ""));
        const FontFace& primary = fonts.face(c.family, c.bold, false);
        ASSERT_FALSE(primary.hasCodePoint(U'\u2713'));
        const FontFace& shown = fonts.faceFor(primary, U'\u2713', c.bold, false);
        EXPECT_EQ(fs::path(shown.ref()->file).filename(), c.file);
        EXPECT_FALSE(shown.ref()->syntheticBold);
    }
}

struct WeightCase {
    int wanted;
    const char* file;
};

TEST_F(PartialFamilies, TheNearestWeightWinsAndTiesLeanTowardsTheRequest)
{
    install({"dejavu/DejaVuSans-ExtraLight.ttf", "dejavu/DejaVuSans.ttf", "dejavu/DejaVuSans-Bold.ttf"});
    FontFolderSource source({folder_.string()});
    std::vector<InstalledFace> faces = source.facesOfFamily("dejavu sans");
    ASSERT_EQ(faces.size(), 3u);
    // The extra-light face is a family of its own to Windows ("DejaVu Sans Light") ...
    FontRequest regular;
    regular.weight = 200;
    EXPECT_EQ(fs::path(bestFace(faces, "dejavu sans", regular)->font.file).filename(), "DejaVuSans.ttf");
    // ... so the weights are compared among faces that carry the name alike.
    for (InstalledFace& face : faces)
        face.names = {"dejavu sans"};
    const WeightCase cases[] = {
        {100, "DejaVuSans-ExtraLight.ttf"},
        {300, "DejaVuSans-ExtraLight.ttf"},  // as near as regular: a light request leans lighter
        {400, "DejaVuSans.ttf"},
        {500, "DejaVuSans.ttf"},
        {550, "DejaVuSans-Bold.ttf"},  // as near as regular: a heavy request leans heavier
        {900, "DejaVuSans-Bold.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        FontRequest request;
        request.weight = c.wanted;
        EXPECT_EQ(fs::path(bestFace(faces, "dejavu sans", request)->font.file).filename(), c.file);
    }
}

}  // namespace
}  // namespace pt::engine
