/*
 * Checks scanParameters, which turns each parameter marker in SQL text into a numbered ?N and
 * returns the names in numbering order. A parameterised suite feeds ScanCase rows (input, expected
 * SQL, expected names) through one test body. A separate test builds a query with tens of
 * thousands of markers to check numbering and case-insensitive reuse at scale.
 */
#include "data/sql_parameters.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace pt::data {
namespace {

// label only names the gtest instance. names holds one entry per number, with an empty string for
// a bare question mark.
struct ScanCase {
    const char* label;
    std::string text;
    std::string sql;
    std::vector<std::string> names;
};

class ScanParameters : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanParameters, FindsMarkersAndRewritesThemByPosition)
{
    const ScanCase& c = GetParam();
    const SqlParameters result = scanParameters(c.text);
    EXPECT_EQ(result.sql, c.sql);
    EXPECT_EQ(result.names, c.names);
}

// Names match without regard to case and keep the spelling of their first appearance, so :A reuses
// ?1 from :a. Each bare ? takes a new number, and a ? already followed by digits is renumbered
// with a space before those digits. '::' collapses to ':' and names nothing. Quoted text, quoted
// identifiers and comments pass through untouched, even when unterminated.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanParameters,
    ::testing::Values(
        ScanCase{"none", "SELECT * FROM t", "SELECT * FROM t", {}},
        ScanCase{"one named", "SELECT * FROM t WHERE id=:id", "SELECT * FROM t WHERE id=?1", {"id"}},
        ScanCase{"repeat is the same parameter",
                 "WHERE a=:a AND b=:b OR a2=:A",
                 "WHERE a=?1 AND b=?2 OR a2=?1",
                 {"a", "b"}},
        ScanCase{"each question mark is new",
                 "VALUES (?, ?, :x, ?)",
                 "VALUES (?1, ?2, ?3, ?4)",
                 {"", "", "x", ""}},
        ScanCase{"question mark before digits stays apart", "SELECT ?1", "SELECT ?1 1", {""}},
        ScanCase{"string literal",
                 "WHERE s=':no' AND t='it''s :no ?' AND u=:yes",
                 "WHERE s=':no' AND t='it''s :no ?' AND u=?1",
                 {"yes"}},
        ScanCase{"quoted names",
                 "SELECT \":a\", [b:c], `?d` FROM t WHERE x=:p",
                 "SELECT \":a\", [b:c], `?d` FROM t WHERE x=?1",
                 {"p"}},
        ScanCase{"line comment", "SELECT 1 -- :a ?\nWHERE x=:b", "SELECT 1 -- :a ?\nWHERE x=?1", {"b"}},
        ScanCase{"block comment", "SELECT /* :a\n? */ :b", "SELECT /* :a\n? */ ?1", {"b"}},
        ScanCase{"double colon sends one colon", "SELECT '1'::int, x::y", "SELECT '1':int, x:y", {}},
        ScanCase{"lone colon", "SELECT a : b", "SELECT a : b", {}},
        ScanCase{"name characters",
                 "WHERE a=:ID_Anggaran1 AND b=:x$#2)",
                 "WHERE a=?1 AND b=?2)",
                 {"ID_Anggaran1", "x$#2"}},
        ScanCase{"unterminated literal swallows the rest", "SELECT 'abc :x", "SELECT 'abc :x", {}},
        ScanCase{"unterminated comment", "SELECT 1 /* :x", "SELECT 1 /* :x", {}},
        ScanCase{"names between question marks, any case",
                 "(?, :Ab, ?, :aB, :c, :AB)",
                 "(?1, ?2, ?3, ?2, ?4, ?2)",
                 {"", "Ab", "", "c"}},
        ScanCase{"non-ASCII name", "WHERE a=:t\xc3\xa4hun", "WHERE a=?1", {"t\xc3\xa4hun"}}),
    [](const auto& param) {
        // gtest instance names may hold only letters, digits and underscores, so every other
        // character becomes '_'. For example, "non-ASCII name" becomes "non_ASCII_name".
        std::string name = param.param.label;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(ScanParametersAtScale, EveryDistinctNameIsOneParameterInFirstAppearanceOrder)
{
    // Tens of thousands of names, each used again later in another letter case.
    constexpr int kNames = 40000;
    // The first loop numbers :name0 to :name39999 as ?1 to ?40000. The second loop repeats them
    // upper-cased in reverse, so each must map back to its first number.
    std::string text = "SELECT 1 WHERE 0";
    for (int i = 0; i < kNames; ++i)
        text += " OR x=:name" + std::to_string(i);
    for (int i = kNames - 1; i >= 0; --i)
        text += " OR y=:NAME" + std::to_string(i);
    const SqlParameters result = scanParameters(text);
    // ASSERT stops the test on a wrong count, so front() and back() below never run on an empty
    // vector.
    ASSERT_EQ(result.names.size(), static_cast<std::size_t>(kNames));
    EXPECT_EQ(result.names.front(), "name0");
    EXPECT_EQ(result.names.back(), "name39999");
    // The last x marker is ?40000, and the first y marker (NAME39999) must reuse that number
    // before NAME39998 takes ?39999.
    EXPECT_NE(result.sql.find("x=?40000 OR y=?40000 OR y=?39999"), std::string::npos);
    // The text ends with NAME0, which must map back to ?1; "OR y=?1" is seven characters.
    EXPECT_EQ(result.sql.substr(result.sql.size() - 7), "OR y=?1");
}

}  // namespace
}  // namespace pt::data
