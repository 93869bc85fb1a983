// A report query only reads: whatever a query file holds, the application's data, the
// connection's settings and its key stay as they were, and the query fails with an
// engine error (the run's two "Error Query" lines).

#include "base/errors.h"
#include "data/database.h"
#include "data/report_query.h"
#include "data_test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace pt::data {
namespace {

using namespace pt::data::testing;
using Values = std::vector<std::string>;

struct RefusedCase {
    const char* label;
    const char* sql;
};

class RefusedStatement : public ::testing::TestWithParam<RefusedCase> {
protected:
    void SetUp() override
    {
        path = folder.file("tevol.db");
        Connection db = openKeyed(path, kTestKey, "WAL");
        fillItems(db.get(), 1, 20);
        exec(db.get(), "CREATE VIEW cheap AS SELECT * FROM item WHERE amount < 10");
        exec(db.get(), "CREATE INDEX item_name ON item (name)");
    }

    // Everything a query could change: rows, schema, settings.
    Values state(sqlite3* db)
    {
        Values all = queryColumn(db, "SELECT count(*) || '/' || sum(amount) || '/' || max(note) FROM item");
        for (const char* sql : {"SELECT group_concat(sql, ';') FROM sqlite_master", "PRAGMA journal_mode",
                                "PRAGMA locking_mode", "PRAGMA foreign_keys", "PRAGMA temp_store",
                                "PRAGMA database_list", "PRAGMA cache_size"})
            for (const std::string& value : queryColumn(db, sql))
                all.push_back(value);
        return all;
    }

    ScratchFolder folder;
    std::string path;
};

TEST_P(RefusedStatement, FailsAtOpenAndChangesNothing)
{
    Database database(kTestKey);
    database.connect(path, "");
    const Values before = state(database.handle());
    const std::string file = folder.file("R01-q1.sql");
    writeBytes(file, GetParam().sql);

    ReportQuery query(database);
    query.load(file);
    query.bind({"B17", "", "", "", "", ""});
    try {
        query.open();
        ADD_FAILURE() << "opened " << GetParam().sql;
    } catch (const ESQLiteNativeException& e) {
        EXPECT_STREQ(e.what(), "[FireDAC][Phys][SQLite] ERROR: not authorized");
    }
    EXPECT_FALSE(query.active());
    EXPECT_EQ(state(database.handle()), before);
    EXPECT_FALSE(std::filesystem::exists(folder.file("copy.db")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("other.db")));

    // The key is the one the connection was made with: a new connection reads the same.
    database.reconnect();
    EXPECT_EQ(state(database.handle()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedStatement,
    ::testing::Values(
        RefusedCase{"delete returning", "DELETE FROM item RETURNING *"},
        RefusedCase{"insert returning", "INSERT INTO item (id, amount) VALUES (99, 1) RETURNING id"},
        RefusedCase{"update returning", "UPDATE item SET amount = 0 RETURNING amount"},
        RefusedCase{"delete behind a with",
                    "WITH doomed AS (SELECT id FROM item) DELETE FROM item "
                    "WHERE id IN (SELECT id FROM doomed) RETURNING id"},
        RefusedCase{"replace returning", "REPLACE INTO item (id, amount) VALUES (1, 0) RETURNING *"},
        RefusedCase{"journal mode", "PRAGMA journal_mode=DELETE"},
        RefusedCase{"key", "PRAGMA key='another key'"}, RefusedCase{"rekey", "PRAGMA rekey='another key'"},
        RefusedCase{"reading pragma", "PRAGMA table_info(item)"},
        RefusedCase{"locking mode", "PRAGMA locking_mode=NORMAL"},
        RefusedCase{"attach", "ATTACH 'other.db' AS other"}, RefusedCase{"detach", "DETACH main"},
        RefusedCase{"create table as select", "CREATE TABLE copied AS SELECT * FROM item"},
        RefusedCase{"drop view", "DROP VIEW cheap"}, RefusedCase{"begin", "BEGIN"},
        RefusedCase{"savepoint", "SAVEPOINT s"},
        RefusedCase{"vacuum into a plain copy", "VACUUM INTO 'copy.db'"}, RefusedCase{"analyze", "ANALYZE"},
        RefusedCase{"reindex", "REINDEX"}),
    [](const auto& param) {
        std::string name = param.param.label;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

class ReadingQuery : public RefusedStatement {};

TEST_F(ReadingQuery, ViewsRecursiveQueriesAndFunctionsStillOpen)
{
    Database database(kTestKey);
    database.connect(path, "");
    const std::string file = folder.file("R01-q1.sql");
    writeBytes(file,
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
               "SELECT (SELECT count(*) FROM cheap) AS c, sum(i) AS s, upper(:id) AS u FROM n");
    ReportQuery query(database);
    query.load(file);
    query.bind({"b17", "", "", "", "", ""});
    query.open();
    EXPECT_EQ(query.value(0), engine::Variant(std::int64_t(6)));
    EXPECT_EQ(query.value(1), engine::Variant(std::int64_t(6)));
    EXPECT_EQ(query.value(2), engine::Variant(std::string("B17")));

    // The guard ends with the query: the connection's own statements are not affected.
    EXPECT_EQ(queryColumn(database.handle(), "PRAGMA journal_mode"), Values{"wal"});
}

TEST_F(ReadingQuery, TheKeyIsFixedOnceConnected)
{
    Database database(kTestKey);
    database.connect(path, "");
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(database.handle(), "PRAGMA key='another key'", nullptr, nullptr, &error),
              SQLITE_ERROR);
    EXPECT_STREQ(error, "the key can only be set while connecting");
    sqlite3_free(error);
    EXPECT_EQ(queryColumn(database.handle(), "SELECT count(*) FROM item"), Values{"20"});
    database.reconnect();
    EXPECT_EQ(queryColumn(database.handle(), "SELECT count(*) FROM item"), Values{"20"});
}

// The engine's temporary files the process holds open. The engine names them
// "etilqs_..." in the temporary folder and removes the name at once, so only an open
// descriptor shows them.
Values openTemporaryFiles()
{
    Values names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.find("etilqs_") != std::string::npos)
            names.push_back(target);
    }
    return names;
}

TEST_F(ReadingQuery, ALargeSortKeepsItsRowsInMemory)
{
    // Sorted rows beyond the page cache spill to temporary files unless temporary
    // storage stays in memory.
    Database database(kTestKey);
    database.connect(path, "");
    std::set<std::string> seen;
    auto watch = [](void* found) {
        for (const std::string& name : openTemporaryFiles())
            static_cast<std::set<std::string>*>(found)->insert(name);
        return 0;
    };
    sqlite3_progress_handler(database.handle(), 20000, watch, &seen);
    const std::string file = folder.file("R01-q1.sql");
    writeBytes(file,
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
               "SELECT i, randomblob(900) AS filler FROM n ORDER BY random()");
    ReportQuery query(database);
    query.load(file);
    query.open();
    EXPECT_EQ(query.recordCount(), 60000u);
    sqlite3_progress_handler(database.handle(), 0, nullptr, nullptr);
    EXPECT_EQ(seen, std::set<std::string>{}) << "decrypted rows went to a temporary file";
}

TEST_F(ReadingQuery, TheShimRefusesPlainTemporaryFiles)
{
    // A connection without temporary storage in memory: the spill is refused, not written.
    Connection db = openKeyed(path, kTestKey, "WAL");
    exec(db.get(), "PRAGMA temp_store=DEFAULT");
    exec(db.get(), "PRAGMA cache_size=10");
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db.get(),
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                           "SELECT i, randomblob(900) FROM n ORDER BY random()",
                           -1, &stmt, nullptr),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_CANTOPEN);
    sqlite3_finalize(stmt);
}

}  // namespace
}  // namespace pt::data
