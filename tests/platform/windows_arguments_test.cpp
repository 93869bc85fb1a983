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

struct Utf16Case {
    const char* what;
    std::u16string text;
    std::string utf8;
};

// Readable test names in listings and failure reports.
void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.what; }

class Utf16ToUtf8 : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8, KeepsUnpairedSurrogatesAsBrokenBytes)
{
    const Utf16Case& c = GetParam();
    const std::string utf8 = utf16ToUtf8(c.text);
    EXPECT_EQ(utf8, c.utf8);
    // A broken name must stay broken, never turn into the replacement character.
    EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Units, Utf16ToUtf8,
    ::testing::Values(
        Utf16Case{"ASCII", u"C:\\r.pdf", "C:\\r.pdf"},
        Utf16Case{"two and three bytes", u"\u00E9\u0416\u62A5", "\xC3\xA9\xD0\x96\xE6\x8A\xA5"},
        Utf16Case{"a pair", u"r\U0001F4C4", "r\xF0\x9F\x93\x84"},
        Utf16Case{"a lone high surrogate", std::u16string{u'r', char16_t(0xD800), u'.'}, "r\xED\xA0\x80."},
        Utf16Case{"a lone low surrogate", std::u16string{u'r', char16_t(0xDC01)}, "r\xED\xB0\x81"},
        Utf16Case{"a high surrogate at the end", std::u16string{u'r', char16_t(0xDBFF)}, "r\xED\xAF\xBF"},
        Utf16Case{"two high surrogates", std::u16string{char16_t(0xD83D), char16_t(0xD83D)},
                  "\xED\xA0\xBD\xED\xA0\xBD"},
        Utf16Case{"reversed pair", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
                  "\xED\xB0\x80\xED\xA0\x80"}));

}  // namespace
}  // namespace pt::platform
