// The POSIX file-system calls of the platform seam, on a scratch folder.
#ifndef _WIN32

#include "base/errors.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace pt::platform {
namespace {

namespace fs = std::filesystem;

class ScratchFolder : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name, so concurrent processes and separate
    // tests get separate folders; remove_all first clears anything left by an earlier run.
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("pt-platform-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string path(const std::string& name) const { return (root_ / name).string(); }
    static std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        // Reads the whole file as bytes; a missing file gives an empty string because the stream
        // has failed and yields nothing.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path root_;
};

TEST_F(ScratchFolder, FolderTestFollowsLinksAndRejectsFiles)
{
    fs::create_directory(path("dir"));
    std::ofstream(path("file")) << "x";
    fs::create_directory_symlink(path("dir"), path("link-to-dir"));
    // The target "gone" is never created, so the link exists but points nowhere.
    fs::create_directory_symlink(path("gone"), path("dangling"));

    EXPECT_TRUE(folderExists(path("dir")));
    EXPECT_TRUE(folderExists(path("dir") + "/"));
    EXPECT_TRUE(folderExists(path("dir") + "//"));  // the doubled separator of BaseFolder
    EXPECT_TRUE(folderExists(path("link-to-dir")));
    EXPECT_FALSE(folderExists(path("file")));
    EXPECT_FALSE(folderExists(path("file") + "/sub"));
    EXPECT_FALSE(folderExists(path("missing")));
    // Links are followed, so a dangling link is not a folder.
    EXPECT_FALSE(folderExists(path("dangling")));
}

TEST_F(ScratchFolder, CreateFolderReportsTheSystemErrorAsInOutError)
{
    createFolder(path("new"));
    EXPECT_TRUE(fs::is_directory(path("new")));

    std::ofstream(path("file")) << "x";
    try {
        createFolder(path("file"));
        FAIL() << "no error for a folder over a file";
    } catch (const EInOutError& error) {
        // The message joins the exception name, the path in quotes and the system's text for
        // EEXIST.
        EXPECT_EQ(error.line(), "EInOutError: Cannot create folder \"" + path("file") + "\". File exists");
    }
    // A missing parent is an error too: createFolder does not create the levels above it.
    EXPECT_THROW(createFolder(path("missing/child")), EInOutError);
}

TEST_F(ScratchFolder, WriteNewFileWritesEveryByte)
{
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    writeNewFile(path("out.bin"), bytes);
    EXPECT_EQ(read(path("out.bin")), bytes);

    writeNewFile(path("empty.bin"), {});
    // An empty write still creates the file, with size 0.
    EXPECT_TRUE(fs::exists(path("empty.bin")));
    EXPECT_EQ(fs::file_size(path("empty.bin")), 0u);
}

TEST_F(ScratchFolder, WriteNewFilePiecesWritesThePiecesOneAfterAnother)
{
    const std::string large(300000, 'L');
    // An empty piece must add nothing, and the NUL bytes must not cut the output short; the
    // expected text is built with explicit lengths so its NUL survives.
    const std::string_view pieces[] = {"%PDF", "", large, std::string_view("\0\r\n", 3), "end"};
    writeNewFilePieces(path("pieces.bin"), pieces);
    EXPECT_EQ(read(path("pieces.bin")), "%PDF" + large + std::string("\0\r\nend", 6));

    // With no pieces at all the file is still created, empty.
    writeNewFilePieces(path("none.bin"), {});
    EXPECT_TRUE(fs::exists(path("none.bin")));
    EXPECT_EQ(fs::file_size(path("none.bin")), 0u);
}

TEST_F(ScratchFolder, WriteNewFileRefusesAFileThatCannotBeCreated)
{
    const std::string target = path("no-such-folder/out.pdf");
    try {
        writeNewFile(target, "x");
        FAIL() << "no error for a missing folder";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.line(),
                  "EFCreateError: Cannot create file \"" + target + "\". No such file or directory");
    }
}

TEST_F(ScratchFolder, RemoveFileThenWriteReplacesALargerFile)
{
    writeNewFile(path("out.pdf"), std::string(5000, 'A'));
    EXPECT_TRUE(fileExists(path("out.pdf")));
    removeFile(path("out.pdf"));
    EXPECT_FALSE(fileExists(path("out.pdf")));
    writeNewFile(path("out.pdf"), "short");
    EXPECT_EQ(read(path("out.pdf")), "short");
    EXPECT_FALSE(fileExists(path(".")));  // a folder is not a file
}

// A write that stops part-way (here at the file-size limit, as at a full disk) must not
// leave a truncated file behind that could pass for the report.
TEST_F(ScratchFolder, AWriteThatFailsPartWayRemovesThePartialFile)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored before the limit drops; otherwise going past the limit would kill the
    // test process instead of making write fail with EFBIG.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // A soft limit of 4096 bytes lets the 100000-byte write start and then fail part-way.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    bool threw = false;
    std::string line;
    try {
        writeNewFile(path("big.pdf"), std::string(100000, 'x'));
    } catch (const EWriteError& error) {
        threw = true;
        line = error.line();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The handler is put back only after the saved limit is restored, so no SIGXFSZ can arrive
    // while the default action applies.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(threw);
    // "File too large" is the system text for EFBIG.
    EXPECT_EQ(line, "EWriteError: Cannot write file \"" + path("big.pdf") + "\". File too large");
    // The 4096 bytes already written must not remain.
    EXPECT_FALSE(fs::exists(path("big.pdf")));
}

TEST(UserDataFolder, FollowsXdgDataHomeThenHome)
{
    // The values are copied into strings because setenv may overwrite or free the storage these
    // pointers refer to.
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    const std::string home = savedHome ? savedHome : "";

    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(userDataFolder(), "/data/xdg");
    ::setenv("XDG_DATA_HOME", "", 1);
    // An empty XDG_DATA_HOME counts as unset, so the folder falls back to HOME plus .local/share.
    EXPECT_EQ(userDataFolder(), "/home/u/.local/share");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/u/", 1);
    // A trailing slash on HOME does not produce a doubled separator.
    EXPECT_EQ(userDataFolder(), "/home/u/.local/share");
    ::unsetenv("HOME");
    // With neither variable set, the result is empty.
    EXPECT_EQ(userDataFolder(), "");

    // Restores or removes each variable as it was, so later tests see the original environment.
    savedXdg ? ::setenv("XDG_DATA_HOME", xdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    savedHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}

TEST(UserDateTimeFormats, NeutralLocaleGivesNone)
{
    const char* saved = std::getenv("LC_ALL");
    const std::string value = saved ? saved : "";
    ::setenv("LC_ALL", "C", 1);
    // LC_ALL overrides every other locale variable, so "C" makes the locale neutral whatever LANG
    // holds.
    const LocaleDateTimeFormats formats = userDateTimeFormats();
    EXPECT_EQ(formats.shortDateFormat, "");
    EXPECT_EQ(formats.longTimeFormat, "");
    saved ? ::setenv("LC_ALL", value.c_str(), 1) : ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace pt::platform

#endif
