/*
 * Tests how a report query loads, binds, types and walks rows, against a keyed WAL database built
 * afresh for each test with five items and a table of typed columns. The seeding connection writes
 * the file first, then the fixture's Database connects to it, and every test drives the single
 * shared query object: loaded writes and loads a query file, bind and open run it, and rows reads
 * the result.
 */
#include "data/report_query.h"

#include "base/errors.h"
#include "data/database.h"
#include "data_test_support.h"

#include <gtest/gtest.h>

namespace pt::data {
namespace {

using namespace pt::data::testing;
using engine::FieldType;
using engine::Variant;

// Six options; the binding cases show the choice: one parameter takes the first, two take the
// first and last, and four take the middle four.
const BindValues kOptions{"ang", "ang1", "ang2", "ang3", "ang4", "per"};

class ReportQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder.file("tevol.db");
        {
            // The block ends the seeding connection before database.connect, so the Database under
            // test opens the finished file on its own.
            Connection db = openKeyed(path, kTestKey, "WAL");
            fillItems(db.get(), 1, 5);
            exec(db.get(),
                 "CREATE TABLE typed (d DATE, dt DATETIME, b BOOLEAN, n NUMERIC(18,2), m MONEY, "
                 "v VARCHAR(10), bl BLOB, i INTEGER)");
            // The second row is NULL everywhere but b, so the test can see NULLs arrive as empty
            // values while a stored 0 still reads as false.
            exec(db.get(),
                 "INSERT INTO typed VALUES ('2024-01-01', '2024-02-29 12:00:00', 1, 12.5, 3.25, "
                 "'longer than ten characters', x'00ff', 7), "
                 "(NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL)");
        }
        database.connect(path, "");
    }

    // Loads `sql` from a query file written with `bytes` (default: the text itself).
    ReportQuery& loaded(const std::string& bytes)
    {
        // Every call overwrites the same q.sql, so a test that loads in a loop reuses one file and
        // one query object.
        const std::string file = folder.file("q.sql");
        writeBytes(file, bytes);
        query.load(file);
        return query;
    }

    std::vector<std::vector<Variant>> rows()
    {
        std::vector<std::vector<Variant>> all;
        // Starting from first() makes rows repeatable: a second call walks the same rows again,
        // which FirstWalksTheRowsAgain relies on.
        for (query.first(); !query.eof(); query.next()) {
            std::vector<Variant> row;
            for (std::size_t i = 0; i < query.fields().size(); ++i)
                row.push_back(query.value(i));
            all.push_back(row);
        }
        return all;
    }

    ScratchFolder folder;
    std::string path;
    Database database{kTestKey};
    ReportQuery query{database};
};

TEST_F(ReportQueryTest, BindsByTheNumberOfParameters)
{
    const struct {
        std::string sql;
        std::vector<Variant> row;
    } cases[] = {
        {"SELECT 'none'", {"none"}},
        {"SELECT :x", {"ang"}},
        {"SELECT :a, :b", {"ang", "per"}},
        {"SELECT :a, :b, :A", {"ang", "per", "ang"}},
        {"SELECT ?, :p", {"ang", "per"}},
        {"SELECT :w, :x, :y, :z", {"ang1", "ang2", "ang3", "ang4"}},
        {"SELECT :z1, ?, :z1, :q, ?", {"ang1", "ang2", "ang1", "ang3", "ang4"}},
    };
    // Parameters count by distinct name, case-insensitively, with each ? counting once: in "SELECT
    // :z1, ?, :z1, :q, ?" there are four (:z1, ?, :q, ?), so they take ang1 to ang4, and the
    // repeated :z1 gets ang1 again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        loaded(c.sql).bind(kOptions);
        query.open();
        EXPECT_EQ(rows(), std::vector<std::vector<Variant>>{c.row});
    }
}

TEST_F(ReportQueryTest, UnsetOptionsBindAsEmptyTextNotNull)
{
    // With two parameters, :a takes the first option and :b the last, and both are empty text: :a
    // IS NULL gives 0 and :a = '' gives 1.
    loaded("SELECT :a IS NULL, :a = '', :b").bind(BindValues{"", "only-1", "", "", "", ""});
    query.open();
    EXPECT_EQ(rows(), (std::vector<std::vector<Variant>>{{std::int64_t(0), std::int64_t(1), ""}}));
}

TEST_F(ReportQueryTest, ThreeParametersAreOutOfRangeAndMoreThanFourFailAtOpen)
{
    // Three parameters are refused at bind; five pass bind, fail only at open and leave the query
    // inactive.
    try {
        loaded("SELECT :a, :b, :c").bind(kOptions);
        FAIL() << "bound three parameters";
    } catch (const EArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.line(), "EArgumentOutOfRangeException: Argument out of range");
    }
    loaded("SELECT :a, :b, :c, :d, :e").bind(kOptions);
    EXPECT_THROW(query.open(), EFDException);
    EXPECT_FALSE(query.active());
}

TEST_F(ReportQueryTest, MissingQueryFileIsAnOpenError)
{
    const std::string missing = folder.file("R01-q2.sql");
    try {
        query.load(missing);
        FAIL() << "loaded a missing file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.line(), "EFOpenError: Cannot open file \"" + missing + "\". No such file or directory");
    }
}

TEST_F(ReportQueryTest, DecodesQueryFilesByTheirMark)
{
    // Every case below must decode to this same UTF-8 text, whatever mark or encoding its file
    // has.
    const std::string utf8 = "SELECT 'Rp. \xe2\x82\xac caf\xc3\xa9'";
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"UTF-8 mark", "\xef\xbb\xbf" + utf8},
        {"no mark, valid UTF-8", utf8},
        {"no mark, Windows-1252", "SELECT 'Rp. \x80 caf\xe9'"},
        {"UTF-16 LE", std::string("\xff\xfe", 2) +
                          [&] {
                              std::string s;
                              for (char16_t c : u"SELECT 'Rp. \u20ac caf\u00e9'") {
                                  // The loop stops at the literal's terminating zero, so no
                                  // trailing null character is written; the little-endian form
                                  // writes the low byte first.
                                  if (!c)
                                      break;
                                  s += char(c & 0xff);
                                  s += char(c >> 8);
                              }
                              return s;
                          }()},
        {"UTF-16 BE", std::string("\xfe\xff", 2) +
                          [&] {
                              std::string s;
                              for (char16_t c : u"SELECT 'Rp. \u20ac caf\u00e9'") {
                                  if (!c)
                                      break;
                                  // The big-endian form writes the high byte first, after the FE
                                  // FF mark.
                                  s += char(c >> 8);
                                  s += char(c & 0xff);
                              }
                              return s;
                          }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        loaded(c.bytes).open();
        EXPECT_EQ(rows(), std::vector<std::vector<Variant>>{{"Rp. \xe2\x82\xac caf\xc3\xa9"}});
    }
}

TEST_F(ReportQueryTest, DeliversTypedFieldsAndWholeStrings)
{
    loaded("SELECT d, dt, b, n, m, v, bl, i, d || '' AS expr FROM typed").open();
    const std::vector<std::pair<std::string, FieldType>> expected = {
        {"d", FieldType::DateTime}, {"dt", FieldType::DateTime}, {"b", FieldType::Boolean},
        {"n", FieldType::Float},    {"m", FieldType::Currency},  {"v", FieldType::String},
        {"bl", FieldType::Blob},    {"i", FieldType::Integer},   {"expr", FieldType::String},
    };
    ASSERT_EQ(query.fields().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(query.fields()[i].name, expected[i].first);
        EXPECT_EQ(query.fields()[i].type, expected[i].second) << expected[i].first;
    }
    const auto all = rows();
    ASSERT_EQ(all.size(), 2u);
    // The dates follow the day count: 2024-02-29 is 59 days after 2024-01-01, so 45292 + 59 =
    // 45351, plus .5 for 12:00. Currency 3.25 is held as 32500, and the VARCHAR(10) text arrives
    // whole, not cut to ten characters.
    EXPECT_EQ(all[0], (std::vector<Variant>{engine::DateTime{45292}, engine::DateTime{45351.5}, true, 12.5,
                                            engine::Currency{32500}, "longer than ten characters",
                                            engine::Blob{std::string("\x00\xff", 2)}, std::int64_t(7),
                                            "2024-01-01"}));
    EXPECT_EQ(all[1], (std::vector<Variant>{{}, {}, false, {}, {}, {}, {}, {}, {}}));
}

TEST_F(ReportQueryTest, FirstWalksTheRowsAgain)
{
    loaded("SELECT id, name FROM item WHERE id <= 3 ORDER BY id").open();
    EXPECT_EQ(query.recordCount(), 3u);
    const auto once = rows();
    EXPECT_EQ(rows(), once);
    ASSERT_EQ(once.size(), 3u);
    EXPECT_EQ(once[2][1], Variant("item 3"));
    query.first();
    query.next();
    // recNo counts from zero: after first and one next it reads 1, at the row whose id is 2.
    EXPECT_EQ(query.recNo(), 1u);
    EXPECT_EQ(query.value(0), Variant(std::int64_t(2)));
}

TEST_F(ReportQueryTest, OpensWithoutAConnectionByConnectingAgain)
{
    Database unconnected(kTestKey);
    try {
        // A path in a folder that does not exist fails to connect, so open on this Database throws
        // an engine error instead of reading.
        unconnected.connect(folder.file("no-folder/x.db"), folder.file("no-folder/tevol.db"));
    } catch (const ESQLiteNativeException&) {
    }
    ASSERT_FALSE(unconnected.connected());
    ReportQuery failing(unconnected);
    writeBytes(folder.file("count.sql"), "SELECT count(*) FROM item");
    failing.load(folder.file("count.sql"));
    EXPECT_THROW(failing.open(), ESQLiteNativeException);

    Database later(kTestKey);
    try {
        // This connect also fails because sub/tevol.db does not exist yet; once the copy is there,
        // open connects again by itself and counts the copy's five items.
        later.connect("", folder.file("sub/tevol.db"));
    } catch (const ESQLiteNativeException&) {
    }
    ASSERT_FALSE(later.connected());
    std::filesystem::create_directory(folder.file("sub"));
    std::filesystem::copy_file(path, folder.file("sub/tevol.db"));
    ReportQuery automatic(later);
    automatic.load(folder.file("count.sql"));
    automatic.open();
    EXPECT_TRUE(later.connected());
    EXPECT_EQ(automatic.value(0), Variant(std::int64_t(5)));
}

TEST_F(ReportQueryTest, EngineErrorsAndStatementsWithoutRows)
{
    try {
        loaded("SELECT * FROM nowhere").open();
        FAIL();
    } catch (const ESQLiteNativeException& e) {
        EXPECT_EQ(e.line(), "ESQLiteNativeException: [FireDAC][Phys][SQLite] ERROR: no such table: nowhere");
    }
    // A statement that returns no rows is refused before it runs.
    loaded("DELETE FROM item");
    EXPECT_THROW(query.open(), EFDException);
    // The same query object opens normally after a refused statement, and the count of 5 shows the
    // DELETE never ran.
    loaded("SELECT count(*) FROM item").open();
    EXPECT_EQ(query.value(0), Variant(std::int64_t(5)));
}

}  // namespace
}  // namespace pt::data
