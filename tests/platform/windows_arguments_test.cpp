#include "platform/windows_arguments.h"

#include <gtest/gtest.h>

namespace pt::platform {
namespace {

struct SplitCase {
    const char* commandLine;
    std::vector<std::string> arguments;
};

// Readable test names in listings and failure reports.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.commandLine; }

class WindowsSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(WindowsSplitting, GivesTheArgumentsAfterTheProgramPath)
{
    EXPECT_EQ(splitWindowsCommandLine(GetParam().commandLine), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, WindowsSplitting,
    ::testing::Values(
        SplitCase{"printtevol.exe", {}}, SplitCase{"", {}},
        SplitCase{"p.exe /ID:R01 /FileName:out.pdf", {"/ID:R01", "/FileName:out.pdf"}},
        // Runs of blanks, tabs and other control characters are one separator.
        SplitCase{"p.exe   /ID:R01\t\t/DB:x\x01/Output:pdf", {"/ID:R01", "/DB:x", "/Output:pdf"}},
        // Quoting the value or the whole argument gives the same argument.
        SplitCase{"p.exe /FileName:\"C:\\My Reports\\r.pdf\"", {"/FileName:C:\\My Reports\\r.pdf"}},
        SplitCase{"p.exe \"/FileName:C:\\My Reports\\r.pdf\"", {"/FileName:C:\\My Reports\\r.pdf"}},
        // Quotes may start and stop anywhere inside an argument.
        SplitCase{"p.exe /I\"D:R\"01", {"/ID:R01"}},
        // A backslash never escapes: a quoted folder ending in "\" keeps it and the quote
        // still closes.
        SplitCase{"p.exe /DB:\"D:\\data\\\" /ID:R01", {"/DB:D:\\data\\", "/ID:R01"}},
        SplitCase{"p.exe a\\\"b c\"", {"a\\b c"}},
        // Empty arguments are dropped.
        SplitCase{"p.exe \"\" /ID:R01 \"\"", {"/ID:R01"}},
        // An unclosed quote runs to the end of the text.
        SplitCase{"p.exe /FileName:\"a b /ID:R01", {"/FileName:a b /ID:R01"}},
        // Quoted blanks survive at both ends of a value.
        SplitCase{"p.exe /ID:\"  x  \"", {"/ID:  x  "}},
        // A quoted program path with blanks is one argument, and skipped.
        SplitCase{"\"C:\\Program Files\\p.exe\" /ID:R01", {"/ID:R01"}},
        // Characters beyond ASCII pass through unchanged.
        SplitCase{"p.exe /FileName:Laporan\xE2\x80\x93"
                  "2025",
                  {"/FileName:Laporan\xE2\x80\x93"
                   "2025"}}));

}  // namespace
}  // namespace pt::platform
