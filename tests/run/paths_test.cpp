/*
 * Tests the path rules of run/paths for both Windows and POSIX styles: the application data
 * folder, the folder values built from it with a report ID and FileName, splitting FileName into
 * folder, name and extension, the output file path, creating a chain of folders, choosing the
 * output folder with a fallback, refusing output paths with characters that are not printable or
 * not valid UTF-8, and rejecting report IDs that leave the report folders. FakeFolders stands in
 * for the file system through FolderSystem, so tests can see which folders were created, in what
 * order, and make chosen folders fail to be created.
 */
#include "run/paths.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <set>

namespace pt::run {
namespace {

// Folders in memory: which exist, which were created (in order), which refuse.
class FakeFolders final : public FolderSystem {
public:
    // existing seeds the folders that already exist; refusing names the folders whose creation
    // throws.
    explicit FakeFolders(std::set<std::string> existing, std::set<std::string> refusing = {})
        : existing_(std::move(existing)), refusing_(std::move(refusing))
    {
    }
    bool exists(const std::string& folder) const override
    {
        std::string key = folder;
        // Trailing separators are dropped while the key is longer than 3, so "/srv/" looks up
        // "/srv" while "C:\" keeps its separator.
        while (key.size() > 3 && (key.back() == '\\' || key.back() == '/'))
            key.pop_back();
        return existing_.contains(key);
    }
    void create(const std::string& folder) override
    {
        // The throw comes before anything is recorded, so a refused folder never appears in
        // created.
        if (refusing_.contains(folder))
            throw EInOutError("Cannot create folder \"" + folder + "\". Access is denied");
        // Kept in call order so tests can check that parents are made before children.
        created.push_back(folder);
        // Later exists calls see the new folder, as they would on a real disk.
        existing_.insert(folder);
    }
    std::vector<std::string> created;

private:
    std::set<std::string> existing_;
    std::set<std::string> refusing_;
};

// A base that already ends in a separator gets no second one ("D:\" gives "D:\TEVOL\"), and an
// empty base gives a path rooted at the separator.
TEST(AppDataFolder, AppendsTevolInEitherStyle)
{
    EXPECT_EQ(appDataFolderFrom(PathStyle::Windows, "C:\\Users\\user1\\AppData\\Roaming"),
              "C:\\Users\\user1\\AppData\\Roaming\\TEVOL\\");
    EXPECT_EQ(appDataFolderFrom(PathStyle::Windows, "D:\\"), "D:\\TEVOL\\");
    EXPECT_EQ(appDataFolderFrom(PathStyle::Windows, ""), "\\TEVOL\\");
    EXPECT_EQ(appDataFolderFrom(PathStyle::Posix, "/home/u/.local/share"), "/home/u/.local/share/TEVOL/");
    EXPECT_EQ(appDataFolderFrom(PathStyle::Posix, "/data/"), "/data/TEVOL/");
    EXPECT_EQ(appDataFolderFrom(PathStyle::Posix, ""), "/TEVOL/");
}

// baseFolder adds another separator to the application folder, which already ends in one, so
// template and query paths carry a doubled separator, while the default output folder and database
// path are built from the application folder directly without it.
TEST(FolderValues, KeepTheDoubledSeparatorAfterTheApplicationFolder)
{
    const RunPaths windows = formFolderValues(
        PathStyle::Windows, "C:\\Users\\user1\\AppData\\Roaming\\TEVOL\\", "R01", "C:\\Laporan\\r");
    EXPECT_EQ(windows.baseFolder, "C:\\Users\\user1\\AppData\\Roaming\\TEVOL\\\\");
    EXPECT_EQ(windows.templatePath, "C:\\Users\\user1\\AppData\\Roaming\\TEVOL\\\\report\\R01.fr3");
    EXPECT_EQ(windows.queryFolder, "C:\\Users\\user1\\AppData\\Roaming\\TEVOL\\\\query\\");
    // queryFilePath(n) names "<ID>-q<n>.sql" inside the query folder, for example "R01-q3.sql" for
    // n = 3.
    EXPECT_EQ(windows.queryFilePath(1), "C:\\Users\\user1\\AppData\\Roaming\\TEVOL\\\\query\\R01-q1.sql");
    EXPECT_EQ(windows.queryFilePath(3), "C:\\Users\\user1\\AppData\\Roaming\\TEVOL\\\\query\\R01-q3.sql");
    EXPECT_EQ(windows.defaultOutputFolder, "C:\\Users\\user1\\AppData\\Roaming\\TEVOL\\output\\");
    // Before any folder is resolved, the output folder is the default one.
    EXPECT_EQ(windows.outputFolder, windows.defaultOutputFolder);
    EXPECT_EQ(windows.defaultDatabasePath(), "C:\\Users\\user1\\AppData\\Roaming\\TEVOL\\tevol.db");
    // The candidate folder is FileName up to its last separator: "C:\Laporan\r" gives
    // "C:\Laporan\".
    EXPECT_EQ(windows.candidateFolder, "C:\\Laporan\\");

    const RunPaths posix =
        formFolderValues(PathStyle::Posix, "/home/u/.local/share/TEVOL/", "R01", "/srv/laporan/r.pdf");
    EXPECT_EQ(posix.baseFolder, "/home/u/.local/share/TEVOL//");
    EXPECT_EQ(posix.templatePath, "/home/u/.local/share/TEVOL//report/R01.fr3");
    EXPECT_EQ(posix.queryFilePath(2), "/home/u/.local/share/TEVOL//query/R01-q2.sql");
    EXPECT_EQ(posix.defaultOutputFolder, "/home/u/.local/share/TEVOL/output/");
    EXPECT_EQ(posix.defaultDatabasePath(), "/home/u/.local/share/TEVOL/tevol.db");
    EXPECT_EQ(posix.candidateFolder, "/srv/laporan/");
}

struct NameCase {
    PathStyle style;
    const char* fileName;
    const char* candidate;  // with default output folder "<default>"
    const char* namePart;
    const char* extension;
};

// Readable test names in listings and failure reports.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.fileName; }

class FileNameRules : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameRules, SplitFolderNameAndExtension)
{
    const NameCase& c = GetParam();
    // The third argument is returned as the candidate when FileName has no folder part.
    EXPECT_EQ(candidateFolderOf(c.style, c.fileName, "<default>"), c.candidate);
    EXPECT_EQ(namePartOf(c.style, c.fileName), c.namePart);
    EXPECT_EQ(extensionOf(c.style, c.fileName), c.extension);
}

// The extension is taken from the last dot after the last separator, so "C:\Lap.2025\r" has none,
// "r." has ".", and ".hidden" is all extension. On Windows a bare drive counts as a folder
// ("C:r.pdf" gives "C:"), while a name without a folder, a relative folder such as "out\" and a
// "\\server\share" path all fall back to the default.
INSTANTIATE_TEST_SUITE_P(
    BothStyles, FileNameRules,
    ::testing::Values(
        NameCase{PathStyle::Windows, "C:\\Laporan\\2025\\r.pdf", "C:\\Laporan\\2025\\", "r.pdf", ".pdf"},
        NameCase{PathStyle::Windows, "C:r.pdf", "C:", "r.pdf", ".pdf"},
        NameCase{PathStyle::Windows, "C:\\Laporan\\r", "C:\\Laporan\\", "r", ""},
        NameCase{PathStyle::Windows, "C:\\Laporan\\r.", "C:\\Laporan\\", "r.", "."},
        NameCase{PathStyle::Windows, "C:\\Lap.2025\\r", "C:\\Lap.2025\\", "r", ""},
        NameCase{PathStyle::Windows, "C:\\Laporan\\r.final", "C:\\Laporan\\", "r.final", ".final"},
        NameCase{PathStyle::Windows, "r.pdf", "<default>", "r.pdf", ".pdf"},
        NameCase{PathStyle::Windows, "out\\r", "<default>", "r", ""},
        NameCase{PathStyle::Windows, "\\\\server\\share\\r.pdf", "<default>", "r.pdf", ".pdf"},
        NameCase{PathStyle::Windows, "c:", "c:", "", ""},
        NameCase{PathStyle::Posix, "/srv/laporan/r.pdf", "/srv/laporan/", "r.pdf", ".pdf"},
        NameCase{PathStyle::Posix, "/r", "/", "r", ""},
        NameCase{PathStyle::Posix, "/srv/lap.2025/r", "/srv/lap.2025/", "r", ""},
        NameCase{PathStyle::Posix, "/srv/r.", "/srv/", "r.", "."},
        NameCase{PathStyle::Posix, "r.xlsx", "<default>", "r.xlsx", ".xlsx"},
        NameCase{PathStyle::Posix, "out/r", "<default>", "r", ""},
        // ":" and "\" are ordinary characters of a POSIX name.
        NameCase{PathStyle::Posix, "C:\\Laporan\\r", "<default>", "C:\\Laporan\\r", ""},
        NameCase{PathStyle::Posix, ".hidden", "<default>", ".hidden", ".hidden"}));

struct OutputPathCase {
    PathStyle style;
    const char* folder;
    const char* fileName;
    const char* output;
    const char* path;
};

// Readable test names in listings and failure reports.
void PrintTo(const OutputPathCase& c, std::ostream* os) { *os << c.fileName << " " << c.output; }

class OutputFilePath : public ::testing::TestWithParam<OutputPathCase> {};

// The format is added as an extension only when FileName has none; an existing extension stays
// even when it differs ("r.final", "r.xlsx") or differs only in case ("r.PDF"). The folder always
// comes from the folder argument and the name part from FileName.
TEST_P(OutputFilePath, AppendsTheFormatOnlyWithoutExtension)
{
    const OutputPathCase& c = GetParam();
    EXPECT_EQ(outputFilePathOf(c.style, c.folder, c.fileName, c.output), c.path);
}

INSTANTIATE_TEST_SUITE_P(
    BothStyles, OutputFilePath,
    ::testing::Values(
        OutputPathCase{PathStyle::Windows, "C:\\Laporan\\", "C:\\Laporan\\r", "xlsx", "C:\\Laporan\\r.xlsx"},
        OutputPathCase{PathStyle::Windows, "C:\\Laporan\\", "C:\\Laporan\\r", "pdf", "C:\\Laporan\\r.pdf"},
        OutputPathCase{PathStyle::Windows, "C:\\Laporan\\", "C:\\Laporan\\r.final", "pdf",
                       "C:\\Laporan\\r.final"},
        OutputPathCase{PathStyle::Windows, "C:\\Laporan\\", "C:\\Laporan\\r.xlsx", "pdf",
                       "C:\\Laporan\\r.xlsx"},
        OutputPathCase{PathStyle::Windows, "C:\\Laporan\\", "C:\\Laporan\\r.", "pdf", "C:\\Laporan\\r."},
        OutputPathCase{PathStyle::Windows, "C:", "C:r.pdf", "pdf", "C:r.pdf"},
        // The name part always comes from FileName, also in the default folder.
        OutputPathCase{PathStyle::Windows, "D:\\T\\output\\", "C:\\Laporan\\r", "docx",
                       "D:\\T\\output\\r.docx"},
        OutputPathCase{PathStyle::Posix, "/srv/laporan/", "/srv/laporan/r", "html", "/srv/laporan/r.html"},
        OutputPathCase{PathStyle::Posix, "/h/TEVOL/output/", "sub/r", "jpg", "/h/TEVOL/output/r.jpg"},
        OutputPathCase{PathStyle::Posix, "/h/TEVOL/output/", "r.PDF", "pdf", "/h/TEVOL/output/r.PDF"}));

struct ForceCase {
    PathStyle style;
    const char* path;
    std::set<std::string> existing;
    std::vector<std::string> created;
};

// Readable test names in listings and failure reports.
void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.path; }

class ForceFolderPathCases : public ::testing::TestWithParam<ForceCase> {};

// Each case starts from its own set of existing folders and checks the exact list of folders
// created, in order.
TEST_P(ForceFolderPathCases, CreatesTheMissingFoldersInOrder)
{
    const ForceCase& c = GetParam();
    FakeFolders folders(c.existing);
    ForceFolderPath(c.style, c.path, folders);
    EXPECT_EQ(folders.created, c.created);
}

// Folders are created only under a drive root such as "C:\" or under "/"; drive-relative,
// "\\server" paths, a root without a drive, and relative paths create nothing. The part after the
// last separator is treated as a file name, so "C:\A" creates nothing and "report.pdf" is skipped.
INSTANTIATE_TEST_SUITE_P(
    BothStyles, ForceFolderPathCases,
    ::testing::Values(ForceCase{PathStyle::Windows, "C:\\A\\B\\", {"C:"}, {"C:\\A", "C:\\A\\B"}},
                      ForceCase{PathStyle::Windows, "C:\\A\\B\\", {"C:", "C:\\A"}, {"C:\\A\\B"}},
                      ForceCase{PathStyle::Windows, "C:\\A\\B\\report.pdf", {"C:"}, {"C:\\A", "C:\\A\\B"}},
                      ForceCase{PathStyle::Windows, "C:\\A", {"C:"}, {}},
                      ForceCase{PathStyle::Windows, "C:", {}, {}},
                      ForceCase{PathStyle::Windows, "C:Laporan\\", {}, {}},
                      ForceCase{PathStyle::Windows, "\\\\server\\share\\x\\", {}, {}},
                      ForceCase{PathStyle::Windows, "\\TEVOL\\output\\", {}, {}},
                      ForceCase{PathStyle::Windows, "Laporan\\2025\\", {}, {}},
                      // A doubled separator is an empty component; it names the folder just made.
                      ForceCase{PathStyle::Windows, "C:\\A\\\\B\\", {"C:"}, {"C:\\A", "C:\\A\\\\B"}},
                      ForceCase{PathStyle::Posix, "/srv/a/b/", {"/srv"}, {"/srv/a", "/srv/a/b"}},
                      ForceCase{PathStyle::Posix, "/srv/a/b/r.pdf", {"/srv"}, {"/srv/a", "/srv/a/b"}},
                      ForceCase{PathStyle::Posix, "/srv", {}, {}},
                      ForceCase{PathStyle::Posix, "relative/dir/", {}, {}}));

TEST(ForceFolderPath, StopsAtTheFirstFolderThatCannotBeCreated)
{
    // "C:\A\B" is refused, so the chain to "C:\A\B\C\" breaks in its middle.
    FakeFolders folders({"C:"}, {"C:\\A\\B"});
    EXPECT_THROW(ForceFolderPath(PathStyle::Windows, "C:\\A\\B\\C\\", folders), EInOutError);
    // The exception escapes after "C:\A" was made, and "C:\A\B\C" is never tried.
    EXPECT_EQ(folders.created, std::vector<std::string>{"C:\\A"});  // made before the failure: kept
}

// An existing candidate is returned with nothing created; a missing one is created parent first
// and then returned.
TEST(ResolveOutputFolder, UsesAnExistingOrCreatableCandidate)
{
    FakeFolders existing({"C:", "C:\\Laporan"});
    EXPECT_EQ(resolveOutputFolder(PathStyle::Windows, "C:\\Laporan\\", "D:\\T\\output\\", existing),
              "C:\\Laporan\\");
    EXPECT_TRUE(existing.created.empty());

    FakeFolders missing({"C:"});
    EXPECT_EQ(resolveOutputFolder(PathStyle::Windows, "C:\\Laporan\\2025\\", "D:\\T\\output\\", missing),
              "C:\\Laporan\\2025\\");
    EXPECT_EQ(missing.created, (std::vector<std::string>{"C:\\Laporan", "C:\\Laporan\\2025"}));
}

TEST(ResolveOutputFolder, KeepsACandidateItCannotCreateWhenItDoesNothing)
{
    // No folder exists at all, yet the candidates come back unchanged because forcing them creates
    // nothing, so no fallback is taken.
    FakeFolders folders({});
    EXPECT_EQ(resolveOutputFolder(PathStyle::Windows, "C:", "D:\\T\\output\\", folders), "C:");
    EXPECT_EQ(resolveOutputFolder(PathStyle::Windows, "C:Laporan\\", "D:\\T\\output\\", folders),
              "C:Laporan\\");
    EXPECT_TRUE(folders.created.empty());
}

// Creating "C:\Laporan" throws, the error is not passed on, and the default folder is used
// instead; only "D:\T\output" is made because "D:\T" already exists.
TEST(ResolveOutputFolder, FallsBackSilentlyAndCreatesTheDefaultFolder)
{
    FakeFolders folders({"C:", "D:", "D:\\T"}, {"C:\\Laporan"});
    EXPECT_EQ(resolveOutputFolder(PathStyle::Windows, "C:\\Laporan\\r\\", "D:\\T\\output\\", folders),
              "D:\\T\\output\\");
    EXPECT_EQ(folders.created, std::vector<std::string>{"D:\\T\\output"});
}

TEST(ResolveOutputFolder, FallbackThatCannotBeCreatedRaises)
{
    // Here the candidate is the default folder itself, so its refused creation leaves nothing to
    // fall back to and the EInOutError escapes.
    FakeFolders folders({"/h", "/h/TEVOL"}, {"/h/TEVOL/output"});
    EXPECT_THROW(resolveOutputFolder(PathStyle::Posix, "/h/TEVOL/output/", "/h/TEVOL/output/", folders),
                 EInOutError);
}

TEST(ResolveOutputFolder, DefaultFolderOffTheDriveIsLeftAlone)
{
    // \TEVOL\output\ (no drive letter) is never created, so the fallback names it as is.
    FakeFolders folders({}, {"C:\\x"});
    // "C:\x" is refused, so the fallback is taken.
    EXPECT_EQ(resolveOutputFolder(PathStyle::Windows, "C:\\x\\", "\\TEVOL\\output\\", folders),
              "\\TEVOL\\output\\");
    EXPECT_TRUE(folders.created.empty());
}

struct PrintableCase {
    const char* what;
    std::string path;
    bool refused;
};

// Readable test names in listings and failure reports.
void PrintTo(const PrintableCase& c, std::ostream* os) { *os << c.what; }

class UnprintableOutputPath : public ::testing::TestWithParam<PrintableCase> {};

// A refused path throws EFCreateError whose message quotes the path and ends with the reason
// string given as the second argument.
TEST_P(UnprintableOutputPath, IsRefusedWithTheCreateErrorOfAnInvalidName)
{
    const PrintableCase& c = GetParam();
    if (!c.refused) {
        EXPECT_NO_THROW(refuseUnprintableOutputPath(c.path, "Invalid argument"));
        return;
    }
    try {
        refuseUnprintableOutputPath(c.path, "Invalid argument");
        FAIL() << "not refused";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.line(), "EFCreateError: Cannot create file \"" + c.path + "\". Invalid argument");
    }
}

// Printable ASCII, well-formed multi-byte UTF-8 including four-byte sequences, and a replacement
// character already in the name pass. Control characters, delete, the labelled separator
// characters and any byte sequence that is not well-formed UTF-8 are refused, whether they appear
// in the file name or in the folder part.
INSTANTIATE_TEST_SUITE_P(
    Characters, UnprintableOutputPath,
    ::testing::Values(PrintableCase{"plain", "C:\\Laporan\\r.pdf", false},
                      PrintableCase{"blanks and punctuation", "/srv/Laporan 2025/r (1) #2.pdf", false},
                      PrintableCase{"letters beyond ASCII",
                                    "/srv/\xCE\xB1\xCE\xB2/\xE6\x8A\xA5\xE5\x91\x8A.pdf", false},
                      PrintableCase{"a character outside the BMP", "/srv/\xF0\x9F\x93\x84.pdf", false},
                      PrintableCase{"a replacement character as written", "/srv/\xEF\xBF\xBD.pdf", false},
                      PrintableCase{"line feed", "/srv/r\nfake.pdf", true},
                      PrintableCase{"carriage return", "/srv/r\rfake.pdf", true},
                      PrintableCase{"tab", "C:\\Laporan\\r\t.pdf", true},
                      PrintableCase{"escape", "/srv/r\x1B[2J.pdf", true},
                      PrintableCase{"delete", "/srv/r\x7F.pdf", true},
                      PrintableCase{"C1 next line", "/srv/r\xC2\x85.pdf", true},
                      PrintableCase{"line separator", "/srv/r\xE2\x80\xA8.pdf", true},
                      PrintableCase{"paragraph separator", "/srv/r\xE2\x80\xA9.pdf", true},
                      PrintableCase{"line feed in the folder part", "/srv/a\nb/r.pdf", true},
                      PrintableCase{"a stray byte", "/srv/r\xFF.pdf", true},
                      PrintableCase{"a Latin-1 byte", "/srv/r\xE9sum\xE9.pdf", true},
                      PrintableCase{"a cut sequence", "/srv/r\xE6\x8A.pdf", true},
                      PrintableCase{"an overlong slash", "/srv/r\xC0\xAF.pdf", true},
                      PrintableCase{"an encoded surrogate", "C:\\r\xED\xA0\x80.pdf", true}));

struct IdCase {
    const char* id;
    bool unsafe;
};

// Readable test names in listings and failure reports.
void PrintTo(const IdCase& c, std::ostream* os) { *os << '"' << c.id << '"'; }

class ReportIdSafety : public ::testing::TestWithParam<IdCase> {};

TEST_P(ReportIdSafety, RejectsIdsThatLeaveTheReportFolders)
{
    // An ID is unsafe when it is exactly "." or "..", or contains "/", "\" or ":". Other runs of
    // dots such as "..." and "..R", and a blank, are allowed.
    EXPECT_EQ(isUnsafeReportId(GetParam().id), GetParam().unsafe) << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(Ids, ReportIdSafety,
                         ::testing::Values(IdCase{"R01", false}, IdCase{"R.01", false}, IdCase{"...", false},
                                           IdCase{" ", false}, IdCase{"..R", false}, IdCase{".", true},
                                           IdCase{"..", true}, IdCase{"../R01", true}, IdCase{"a/b", true},
                                           IdCase{"a\\b", true}, IdCase{"C:R01", true},
                                           IdCase{"/etc/x", true}));

}  // namespace
}  // namespace pt::run
