/*
 * Table-driven tests of ParseCommandLine, which fills a TCommandLine from argument strings and
 * returns whether every argument was accepted. nonEmpty reduces the filled object to a map of its
 * non-empty properties, so each case lists only what it expects stored. The cases show the
 * accepted prefixes "/", "-" and "--", the ":" or "=" separator with the first one splitting,
 * names matched whole and without regard to case, values kept exactly, later values replacing
 * earlier ones, and parsing that stops at the first rejected argument while keeping what it
 * already stored.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <map>

namespace pt::run {
namespace {

using Values = std::map<std::string, std::string>;

// Every property that is not empty, by its name.
Values nonEmpty(const TCommandLine& o)
{
    // Only properties listed here are compared; a property of TCommandLine left out of this table
    // would never be checked.
    const std::pair<const char*, const std::string*> all[] = {{"FileName", &o.FileName},
                                                              {"ID", &o.ID},
                                                              {"ID_Anggaran", &o.ID_Anggaran},
                                                              {"ID_Anggaran1", &o.ID_Anggaran1},
                                                              {"ID_Anggaran2", &o.ID_Anggaran2},
                                                              {"ID_Anggaran3", &o.ID_Anggaran3},
                                                              {"ID_Anggaran4", &o.ID_Anggaran4},
                                                              {"ID_Anggaran5", &o.ID_Anggaran5},
                                                              {"ID_Anggaran6", &o.ID_Anggaran6},
                                                              {"ID_Periode", &o.ID_Periode},
                                                              {"DB", &o.DB},
                                                              {"Output", &o.Output},
                                                              {"IsDraft", &o.IsDraft}};
    Values values;
    // Empty values are skipped, so a property set to "" and one never set look the same to the
    // tests.
    for (const auto& [name, value] : all)
        if (!value->empty())
            values[name] = *value;
    return values;
}

struct ParseCase {
    std::vector<std::string> arguments;
    bool accepted;
    Values stored;  // the non-empty properties afterwards
};

// Readable test names in listings and failure reports.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    for (const auto& a : c.arguments)
        *os << a << ' ';
}

class ParseCommandLineCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineCases, AcceptsOrRejectsAndStores)
{
    TCommandLine options;
    // The stored values are checked even when the parse is rejected, because the arguments before
    // the rejected one stay stored.
    EXPECT_EQ(ParseCommandLine(options, GetParam().arguments), GetParam().accepted);
    EXPECT_EQ(nonEmpty(options), GetParam().stored);
}

// The first separator splits the argument: "/ID=a:b" stores "a:b" and "/ID:a=b" stores "a=b". An
// empty or missing value leaves the earlier "R01" in place. A bare word such as "R01" or
// "report.pdf" is rejected, as are the unknown name "Format" and the prefixes "---" and "/-"; no
// arguments at all is accepted.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ParseCommandLineCases,
    ::testing::Values(
        ParseCase{{"/ID:R01", "/FileName:out.pdf", "/ID_Anggaran:B17"},
                  true,
                  {{"ID", "R01"}, {"FileName", "out.pdf"}, {"ID_Anggaran", "B17"}}},
        ParseCase{{"-id=R01", "--FILENAME=out", "-ID_ANGGARAN1:B17", "/Output:xlsx", "/IsDraft:1"},
                  true,
                  {{"ID", "R01"},
                   {"FileName", "out"},
                   {"ID_Anggaran1", "B17"},
                   {"Output", "xlsx"},
                   {"IsDraft", "1"}}},
        ParseCase{{"/ID:R01", "/DB:D:\\data\\x.db", "/FileName:C:\\out\\a.pdf"},
                  true,
                  {{"ID", "R01"}, {"DB", "D:\\data\\x.db"}, {"FileName", "C:\\out\\a.pdf"}}},
        ParseCase{{"/ID=a:b"}, true, {{"ID", "a:b"}}}, ParseCase{{"/ID:a=b"}, true, {{"ID", "a=b"}}},
        ParseCase{{"/ID:R01", "/ID:R02"}, true, {{"ID", "R02"}}},
        ParseCase{{"/ID:R01", "/ID:"}, true, {{"ID", "R01"}}},
        ParseCase{{"/ID:R01", "/ID"}, true, {{"ID", "R01"}}},
        ParseCase{{"/ID R01"}, false, {}},  // one argument: the name "ID R01" matches nothing
        ParseCase{{"/ID", "R01"}, false, {}}, ParseCase{{"/ID:R01", "report.pdf"}, false, {{"ID", "R01"}}},
        ParseCase{{"/ID:R01", "/Format:pdf"}, false, {{"ID", "R01"}}}, ParseCase{{"---ID:R01"}, false, {}},
        ParseCase{{"/-ID:R01"}, false, {}}, ParseCase{{}, true, {}}));

// A prefix alone is rejected, values keep their case ("PDF") and their blanks, and a trailing
// backslash stays part of the value.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ParseCommandLineCases,
    ::testing::Values(
        ParseCase{{"/ID"}, true, {}}, ParseCase{{"/ID="}, true, {}},
        ParseCase{{"-ID:x"}, true, {{"ID", "x"}}}, ParseCase{{"--ID:x"}, true, {{"ID", "x"}}},
        ParseCase{{"/"}, false, {}}, ParseCase{{"-"}, false, {}}, ParseCase{{"--"}, false, {}},
        ParseCase{{"/iD:x", "/output:PDF"}, true, {{"ID", "x"}, {"Output", "PDF"}}},
        // Names are whole: no abbreviation, no extra characters, no trimming.
        ParseCase{{"/File:x"}, false, {}}, ParseCase{{"/IDs:x"}, false, {}}, ParseCase{{"/ID :x"}, false, {}},
        ParseCase{{"/ID:  x  "}, true, {{"ID", "  x  "}}}, ParseCase{{"/ID:   "}, true, {{"ID", "   "}}},
        ParseCase{{"/DB:D:\\data\\"}, true, {{"DB", "D:\\data\\"}}},
        ParseCase{
            {"/ID_Anggaran5:a", "/ID_Anggaran6:b"}, true, {{"ID_Anggaran5", "a"}, {"ID_Anggaran6", "b"}}},
        // The first rejection ends the parse: the switch after it is not looked at.
        ParseCase{{"/ID:R01", "stray", "/FileName:x"}, false, {{"ID", "R01"}}},
        ParseCase{
            {"/ID_Anggaran2:a", "/ID_Anggaran3:b", "/ID_Anggaran4:c", "/ID_Periode:p"},
            true,
            {{"ID_Anggaran2", "a"}, {"ID_Anggaran3", "b"}, {"ID_Anggaran4", "c"}, {"ID_Periode", "p"}}}));

}  // namespace
}  // namespace pt::run
