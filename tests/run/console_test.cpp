#include "run/console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace pt::run {
namespace {

TEST(LineWriter, EndsEveryLineWithCrLf)
{
    std::ostringstream out;
    LineWriter writer(out);
    writer.line("Invalid ID");
    writer.line("/tmp/Laporan \xE2\x80\x93 2025.pdf");
    EXPECT_EQ(out.str(), "Invalid ID\r\n/tmp/Laporan \xE2\x80\x93 2025.pdf\r\n");
}

TEST(LineWriter, EncodesTheTextButNotTheLineEnd)
{
    std::ostringstream out;
    LineWriter writer(out, [](std::string_view text) { return "<" + std::string(text) + ">"; });
    writer.line("a");
    EXPECT_EQ(out.str(), "<a>\r\n");
}

TEST(LineWriter, TextThatWouldBreakTheLineStaysOnOneLine)
{
    // An error message quoting an identifier with a line break must not end the output
    // with a path the program never wrote.
    std::ostringstream out;
    std::vector<std::string> encoded;
    LineWriter writer(out, [&](std::string_view text) {
        encoded.emplace_back(text);
        return std::string(text);
    });
    writer.line("ESQLiteNativeException: no such table: nosuch\n/home/user/fake-report.pdf");
    writer.line("/tmp/r\r\nfake.pdf");
    writer.line("a\xFF\xE2\x80\xA8z");
    const std::string r = "\xEF\xBF\xBD";
    EXPECT_EQ(out.str(), "ESQLiteNativeException: no such table: nosuch" + r +
                             "/home/user/fake-report.pdf\r\n"
                             "/tmp/r" +
                             r + r +
                             "fake.pdf\r\n"
                             "a" +
                             r + r + "z\r\n");
    // The encoder sees only the safe text.
    ASSERT_EQ(encoded.size(), 3u);
    EXPECT_EQ(encoded[1], "/tmp/r" + r + r + "fake.pdf");
}

}  // namespace
}  // namespace pt::run
