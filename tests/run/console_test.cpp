#include "run/console.h"

#include <gtest/gtest.h>

#include <sstream>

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

}  // namespace
}  // namespace pt::run
