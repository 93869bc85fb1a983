// The Windows side of the platform seam, run under Wine: wide paths with characters
// outside the ANSI code page, the roaming application-data folder, the console text.
#ifdef _WIN32

#include "base/errors.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pt::platform {
namespace {

namespace fs = std::filesystem;

fs::path native(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8Of(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

class WideScratch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Greek and Cyrillic letters are in no Western ANSI code page: a narrow call
        // would turn them into question marks and miss the file.
        root_ = fs::temp_directory_path() /
                native("pt-win \xCE\xB1\xCE\xB2 \xD0\x96 " +
                       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string path(const std::string& name) const { return utf8Of(root_) + "\\" + name; }

    fs::path root_;
};

TEST_F(WideScratch, FoldersWithWideNamesAreCreatedAndFound)
{
    const std::string folder = path("Laporan \xC3\x84 \xE6\x8A\xA5\xE5\x91\x8A");
    EXPECT_FALSE(folderExists(folder));
    createFolder(folder);
    EXPECT_TRUE(fs::is_directory(native(folder)));
    EXPECT_TRUE(folderExists(folder));
    EXPECT_TRUE(folderExists(folder + "\\"));
    EXPECT_TRUE(folderExists(folder + "\\\\"));  // the doubled separator of BaseFolder
    EXPECT_THROW(createFolder(folder), EInOutError);
    EXPECT_FALSE(folderExists(folder + "\\missing\\deeper"));
}

TEST_F(WideScratch, FilesWithWideNamesAreWrittenReplacedAndRemoved)
{
    const std::string file = path("r\xC3\xA9sum\xC3\xA9 \xCE\xB3.pdf");
    writeNewFile(file, std::string("%PDF\0binary\r\n", 13));
    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(folderExists(file));
    std::ifstream in(native(file), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    EXPECT_EQ(bytes, std::string("%PDF\0binary\r\n", 13));
    removeFile(file);
    EXPECT_FALSE(fileExists(file));
}

TEST_F(WideScratch, AFolderInTheWayGivesTheCreateErrorWithThePath)
{
    const std::string file = path("busy.pdf");
    fs::create_directory(native(file));
    EXPECT_FALSE(fileExists(file));
    try {
        writeNewFile(file, "x");
        FAIL() << "no error";
    } catch (const EFCreateError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("Cannot create file \"" + file + "\". ", 0), 0u) << message;
        EXPECT_GT(message.size(), ("Cannot create file \"" + file + "\". ").size()) << "no system text";
    }
}

TEST(WindowsPlatform, TheUserDataFolderIsTheRoamingApplicationDataFolder)
{
    const std::string folder = userDataFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder[1], ':');
    EXPECT_TRUE(folder.ends_with("\\AppData\\Roaming") || folder.ends_with("\\Application Data")) << folder;
    EXPECT_TRUE(folderExists(folder));
    EXPECT_EQ(nativePathStyle(), PathStyle::Windows);
}

TEST(WindowsPlatform, StandardOutputTextKeepsAsciiAndEncodesTheRest)
{
    EXPECT_EQ(toStandardOutputText("C:\\Laporan\\r.pdf"), "C:\\Laporan\\r.pdf");
    EXPECT_EQ(toStandardOutputText(""), "");
    // Under the test runner standard output is a pipe or a file: the ANSI code page.
    const std::string encoded = toStandardOutputText("r\xC3\xA9sum\xC3\xA9");
    EXPECT_EQ(encoded.size(), 6u) << "one byte per character in a single-byte code page";
    EXPECT_EQ(encoded.substr(0, 1), "r");
}

}  // namespace
}  // namespace pt::platform

#endif
