// A report query only reads: whatever a query file holds, the application's data, the
// connection's settings and its key stay as they were, and the query fails with an
// engine error (the run's two "Error Query" lines).

#include "base/errors.h"
#include "data/database.h"
#include "data/report_query.h"
#include "data_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace pt::data {
namespace {

using namespace pt::data::testing;
using Values = std::vector<std::string>;

// One budget database for a whole table of statements, made and connected once so the
// key is derived once per table rather than once per row; the virtual tables are made
// by another connection, so the table's connection meets them fresh, as a run does.
class QueryTable : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        std::string name = std::string("pt-data-") + suite->name() + "-" + std::to_string(getpid());
        for (char& c : name)
            c = c == '/' ? '_' : c;
        folder_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        {
            Connection db = openKeyed(path(), kTestKey, "WAL");
            fillItems(db.get(), 1, 20);
            exec(db.get(),
                 "CREATE VIEW cheap AS SELECT * FROM item WHERE amount < 10;"
                 "CREATE INDEX item_name ON item (name);"
                 "CREATE VIRTUAL TABLE memo_fts4 USING fts4(body);"
                 "INSERT INTO memo_fts4 VALUES ('anggaran belanja pegawai'), ('pendapatan daerah');"
                 "CREATE VIRTUAL TABLE memo_fts5 USING fts5(body);"
                 "INSERT INTO memo_fts5 VALUES ('anggaran belanja pegawai'), ('pendapatan daerah');"
                 "CREATE VIRTUAL TABLE area USING rtree(id, x0, x1, y0, y1);"
                 "INSERT INTO area VALUES (1, 0, 10, 0, 10), (2, 20, 30, 20, 30);");
        }
        database_ = std::make_unique<Database>(kTestKey);
        database_->connect(path(), "");
        initialState_ = std::make_unique<Values>(state(database_->handle()));
    }

    // A statement the table ran may not have changed the file either: a new connection
    // reads what the first one read before the table.
    static void TearDownTestSuite()
    {
        database_->reconnect();
        EXPECT_EQ(state(database_->handle()), *initialState_);
        database_.reset();
        initialState_.reset();
        std::filesystem::remove_all(folder_);
    }

    static std::string path() { return (folder_ / "tevol.db").string(); }
    static Database& database() { return *database_; }
    static const Values& initialState() { return *initialState_; }

    // Everything a query could change: rows, schema, full-text segments, settings.
    static Values state(sqlite3* db)
    {
        Values all = queryColumn(db, "SELECT count(*) || '/' || sum(amount) || '/' || max(note) FROM item");
        for (const char* sql :
             {"SELECT group_concat(sql, ';') FROM sqlite_master", "PRAGMA journal_mode",
              "PRAGMA locking_mode", "PRAGMA foreign_keys", "PRAGMA temp_store",
              "SELECT group_concat(name || ':' || file) FROM pragma_database_list WHERE name <> 'temp'",
              "PRAGMA cache_size", "SELECT group_concat(level || ':' || idx) FROM memo_fts4_segdir",
              "SELECT count(*) FROM memo_fts5_data", "SELECT count(*) FROM area_node"})
            for (const std::string& value : queryColumn(db, sql))
                all.push_back(value);
        return all;
    }

    // A report query over `sql`, bound as a run binds it.
    static std::unique_ptr<ReportQuery> queryOf(const std::string& sql)
    {
        const std::string file = (folder_ / "R01-q1.sql").string();
        writeBytes(file, sql);
        auto query = std::make_unique<ReportQuery>(database());
        query->load(file);
        query->bind({"B17", "", "", "", "", ""});
        return query;
    }

private:
    static inline std::filesystem::path folder_;
    static inline std::unique_ptr<Database> database_;
    static inline std::unique_ptr<Values> initialState_;
};

// The Windows engine is built without extension loading at all.
#ifdef _WIN32
constexpr const char* kLoadExtensionRefused = "no such function: load_extension";
#else
constexpr const char* kLoadExtensionRefused = "not authorized to use function: load_extension";
#endif

struct RefusedCase {
    const char* label;
    const char* sql;
    const char* engineText = "not authorized";
};

const RefusedCase kRefusedCases[] = {
    RefusedCase{"delete returning", "DELETE FROM item RETURNING *"},
    RefusedCase{"insert returning", "INSERT INTO item (id, amount) VALUES (99, 1) RETURNING id"},
    RefusedCase{"update returning", "UPDATE item SET amount = 0 RETURNING amount"},
    RefusedCase{"delete behind a with",
                "WITH doomed AS (SELECT id FROM item) DELETE FROM item "
                "WHERE id IN (SELECT id FROM doomed) RETURNING id"},
    RefusedCase{"replace returning", "REPLACE INTO item (id, amount) VALUES (1, 0) RETURNING *"},
    RefusedCase{"insert into a full text index", "INSERT INTO memo_fts5 (body) VALUES ('x')"},
    RefusedCase{"delete from an rtree", "DELETE FROM area"},
    RefusedCase{"write to a shadow table", "DELETE FROM area_node RETURNING nodeno"},
    RefusedCase{"journal mode", "PRAGMA journal_mode=DELETE"},
    RefusedCase{"key", "PRAGMA key='another key'"},
    RefusedCase{"rekey", "PRAGMA rekey='another key'"},
    RefusedCase{"cipher setting", "PRAGMA cipher_version"},
    RefusedCase{"locking mode", "PRAGMA locking_mode=NORMAL"},
    RefusedCase{"cache size", "PRAGMA cache_size=5"},
    RefusedCase{"checkpoint", "PRAGMA wal_checkpoint(TRUNCATE)"},
    RefusedCase{"optimize pragma", "PRAGMA optimize"},
    RefusedCase{"optimize pragma function", "SELECT * FROM pragma_optimize"},
    RefusedCase{"writable schema", "PRAGMA writable_schema=ON"},
    RefusedCase{"tokenizer address", "SELECT fts3_tokenizer('simple')",
                "not authorized to use function: fts3_tokenizer"},
    RefusedCase{"tokenizer swap", "SELECT fts3_tokenizer('simple', x'0000000000000000')",
                "not authorized to use function: fts3_tokenizer"},
    RefusedCase{"full text merge", "SELECT optimize(memo_fts4) FROM memo_fts4",
                "not authorized to use function: optimize"},
    RefusedCase{"load extension", "SELECT load_extension('libm.so.6')", kLoadExtensionRefused},
    RefusedCase{"attach", "ATTACH 'other.db' AS other"},
    RefusedCase{"detach", "DETACH main"},
    RefusedCase{"create table as select", "CREATE TABLE copied AS SELECT * FROM item"},
    RefusedCase{"drop view", "DROP VIEW cheap"},
    RefusedCase{"begin", "BEGIN"},
    RefusedCase{"savepoint", "SAVEPOINT s"},
    RefusedCase{"vacuum", "VACUUM"},
    RefusedCase{"vacuum into a plain copy", "VACUUM INTO 'copy.db'"},
    RefusedCase{"analyze", "ANALYZE"},
    RefusedCase{"reindex", "REINDEX"},
};

// The whole table in one test, on one connection: each test is a process of its own, and
// each process derives the key three times (database, connection, the final check).
class RefusedStatement : public QueryTable {};

TEST_F(RefusedStatement, EachFailsAtOpenAndChangesNothing)
{
    for (const RefusedCase& c : kRefusedCases) {
        SCOPED_TRACE(c.label);
        const auto query = queryOf(c.sql);
        try {
            query->open();
            ADD_FAILURE() << "opened " << c.sql;
        } catch (const ESQLiteNativeException& e) {
            EXPECT_EQ(e.what(), "[FireDAC][Phys][SQLite] ERROR: " + std::string(c.engineText));
        }
        EXPECT_FALSE(query->active());
        EXPECT_EQ(state(database().handle()), initialState());
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path()).parent_path() / "copy.db"));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path()).parent_path() / "other.db"));
    }
}

// Every kind of read opens, and its first row holds `first` in its first column.
struct ReadingCase {
    const char* label;
    const char* sql;
    const char* first;
};

std::string textOf(const engine::Variant& value)
{
    if (value.is<std::int64_t>())
        return std::to_string(value.get<std::int64_t>());
    if (value.is<std::string>())
        return value.get<std::string>();
    return "(another type)";
}

const ReadingCase kReadingCases[] = {
    ReadingCase{"pragma function", "SELECT cache_size FROM pragma_cache_size", "10000"},
    ReadingCase{"pragma function on a table", "SELECT group_concat(name) FROM pragma_table_info('item')",
                "id,name,amount,note"},
    ReadingCase{"pragma function on an index", "SELECT name FROM pragma_index_info('item_name')", "name"},
    ReadingCase{"pragma function check", "SELECT * FROM pragma_integrity_check", "ok"},
    ReadingCase{"pragma function of the engine", "SELECT count(*) > 0 FROM pragma_function_list", "1"},
    ReadingCase{"reporting pragma", "PRAGMA foreign_keys", "1"},
    ReadingCase{"inspecting pragma", "PRAGMA table_info(item)", "0"},
    ReadingCase{"json each", "SELECT group_concat(value) FROM json_each('[1,2,3]')", "1,2,3"},
    ReadingCase{"json tree", "SELECT count(*) FROM json_tree('{\"a\":[1,2]}')", "4"},
    ReadingCase{"fts4 match", "SELECT rowid FROM memo_fts4 WHERE memo_fts4 MATCH 'belanja'", "1"},
    ReadingCase{"fts4 snippet", "SELECT snippet(memo_fts4) FROM memo_fts4 WHERE memo_fts4 MATCH 'pegawai'",
                "anggaran belanja <b>pegawai</b>"},
    ReadingCase{"fts5 match", "SELECT rowid FROM memo_fts5 WHERE memo_fts5 MATCH 'daerah'", "2"},
    ReadingCase{"fts5 highlight",
                "SELECT highlight(memo_fts5, 0, '[', ']') FROM memo_fts5 WHERE memo_fts5 MATCH 'belanja'",
                "anggaran [belanja] pegawai"},
    ReadingCase{"rtree search", "SELECT id FROM area WHERE x1 >= 25 AND x0 <= 25", "2"},
    ReadingCase{"views recursion and parameters",
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
                "SELECT upper(:id) || '/' || (SELECT count(*) FROM cheap) || '/' || sum(i) FROM n",
                "B17/6/6"},
};

class ReadingStatement : public QueryTable {};

TEST_F(ReadingStatement, EachOpensWithItsRowsAndChangesNothing)
{
    for (const ReadingCase& c : kReadingCases) {
        SCOPED_TRACE(c.label);
        const auto query = queryOf(c.sql);
        try {
            query->open();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_TRUE(query->active());
        if (query->recordCount() == 0) {
            ADD_FAILURE() << "no rows";
            continue;
        }
        EXPECT_EQ(textOf(query->value(0)), c.first);
        EXPECT_EQ(state(database().handle()), initialState());
    }
}

class ReadingQuery : public QueryTable {};

TEST_F(ReadingQuery, TheGuardEndsWithTheQuery)
{
    const auto query = queryOf("SELECT count(*) FROM item");
    query->open();
    // The connection's own statements are not affected.
    EXPECT_EQ(queryColumn(database().handle(), "PRAGMA journal_mode"), Values{"wal"});
    exec(database().handle(), "PRAGMA cache_size = 10000");
}

TEST_F(ReadingQuery, TheKeyIsFixedOnceConnected)
{
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(database().handle(), "PRAGMA key='another key'", nullptr, nullptr, &error),
              SQLITE_ERROR);
    EXPECT_STREQ(error, "the key can only be set while connecting");
    sqlite3_free(error);
    EXPECT_EQ(queryColumn(database().handle(), "SELECT count(*) FROM item"), Values{"20"});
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
    std::set<std::string> seen;
    auto watch = [](void* found) {
        for (const std::string& name : openTemporaryFiles())
            static_cast<std::set<std::string>*>(found)->insert(name);
        return 0;
    };
    sqlite3_progress_handler(database().handle(), 20000, watch, &seen);
    const auto query = queryOf(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
        "SELECT i, randomblob(900) AS filler FROM n ORDER BY random()");
    query->open();
    EXPECT_EQ(query->recordCount(), 60000u);
    sqlite3_progress_handler(database().handle(), 0, nullptr, nullptr);
    EXPECT_EQ(seen, std::set<std::string>{}) << "decrypted rows went to a temporary file";
}

TEST_F(ReadingQuery, ASortBeyondTheEngineMemoryLimitSaysSo)
{
    // 600 rows of 1 MB each: the sort holds them all in the engine's memory.
    const auto query = queryOf(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
        "SELECT i, zeroblob(1000000) AS filler FROM n ORDER BY random()");
    try {
        query->open();
        ADD_FAILURE() << "sorted 600 MB within the engine's limit";
    } catch (const ESQLiteNativeException& e) {
        EXPECT_STREQ(e.what(),
                     "[FireDAC][Phys][SQLite] ERROR: out of memory: the query exceeded the 512 MiB "
                     "the program allows the database engine");
    }
    EXPECT_FALSE(query->active());
    // The connection goes on.
    EXPECT_EQ(queryColumn(database().handle(), "SELECT count(*) FROM item"), Values{"20"});
}

TEST_F(ReadingQuery, TheShimRefusesPlainTemporaryFiles)
{
    // A connection without temporary storage in memory: the spill is refused, not written.
    Connection db =
        openKeyed(std::filesystem::path(path()).replace_filename("plain-temp.db").string(), kTestKey, "WAL");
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
