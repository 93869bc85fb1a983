/*
 * Tests the Database connection class against keyed files made in a ScratchFolder. It covers which
 * path connect picks, how a missing file becomes a new encrypted database, and how each open
 * failure reaches the caller as one ESQLiteNativeException with the engine's message. It also
 * checks the settings a connection runs and how lookupBudgetYear reads the anggaran table.
 * makeBudgetDatabase builds the files and connectFailure turns a failed connect into its message.
 * Each test builds its own files, so no test depends on the order of another.
 */
#include "data/database.h"

#include "base/errors.h"
#include "data/cipher_vfs.h"
#include "data_test_support.h"

#include <gtest/gtest.h>

namespace pt::data {
namespace {

using namespace pt::data::testing;

// Each test gets a fresh ScratchFolder, so file names such as "good.db" can repeat across tests
// without clashing.
class DatabaseTest : public ::testing::Test {
protected:
    // A database of our own with a budget table and `itemRows` items.
    std::string makeBudgetDatabase(const std::string& name, int itemRows = 3)
    {
        const std::string path = folder.file(name);
        // The connection is closed when `db` leaves scope at return, so the rows are committed
        // before any test reopens the file.
        Connection db = openKeyed(path, kTestKey, "DELETE");
        fillItems(db.get(), 1, itemRows);
        // Each row serves one lookup case in BudgetYearLookup: an integer year, a NULL, a text
        // year whose id holds a doubled quote (stored as it's), two rows for B19 and a real year.
        exec(db.get(),
             "INSERT INTO anggaran VALUES ('B17', 2024), ('B18', NULL), ('it''s', '2025'), "
             "('B19', 2030), ('B19', 2031), ('F', 2024.5)");
        return path;
    }

    // The message of the ESQLiteNativeException that connecting to `path` throws.
    std::string connectFailure(const std::string& path, const std::string& key = kTestKey)
    {
        // connect takes the option first and the default second; an empty option leaves `path` as
        // the only candidate.
        Database database(key);
        try {
            database.connect("", path);
        } catch (const ESQLiteNativeException& e) {
            // Every caller also gets the check that a failed connect leaves the object
            // unconnected.
            EXPECT_FALSE(database.connected());
            return e.what();
        }
        // Getting here means no exception was thrown; the empty result then matches no expected
        // message.
        ADD_FAILURE() << "connect succeeded";
        return {};
    }

    ScratchFolder folder;
};

// connect(option, fallback) uses the option only when it names an existing file, or a link to one;
// an empty option, a missing file and a directory all fall back.
TEST_F(DatabaseTest, DbOptionIsUsedOnlyWhenItNamesAnExistingFile)
{
    const std::string chosen = makeBudgetDatabase("chosen.db");
    const std::string fallback = makeBudgetDatabase("default.db");
    // Where links cannot be made (Wine, Windows accounts without the right), link.db
    // names nothing and the default is used.
    std::error_code linkError;
    // The error_code overload reports failure in linkError instead of throwing, so the test still
    // runs where links cannot be made.
    std::filesystem::create_symlink(chosen, folder.file("link.db"), linkError);
    const std::string linkExpected = linkError ? fallback : folder.file("link.db");
    std::filesystem::create_directory(folder.file("folder.db"));

    // When the link exists, databasePath reports the link's own path, not the chosen.db it points
    // to.
    const struct {
        std::string option;
        std::string expected;
    } cases[] = {
        {"", fallback},   {folder.file("missing.db"), fallback},  {folder.file("folder.db"), fallback},
        {chosen, chosen}, {folder.file("link.db"), linkExpected},
    };
    // A fresh Database per case keeps one case's connection from carrying into the next; streaming
    // c.option names the failing case.
    for (const auto& c : cases) {
        Database database(kTestKey);
        database.connect(c.option, fallback);
        EXPECT_TRUE(database.connected()) << c.option;
        EXPECT_EQ(database.databasePath(), c.expected) << c.option;
    }
}

// connect creates a missing file in an existing folder, encrypted with the key; a later connect
// with the same key reopens it in WAL mode.
TEST_F(DatabaseTest, MissingDatabaseInAnExistingFolderBecomesANewEncryptedDatabase)
{
    const std::string path = folder.file("tevol.db");
    {
        Database database(kTestKey);
        database.connect("", path);
        ASSERT_TRUE(database.connected());
        // A new database is empty, so the lookup reaches the engine and fails for lack of the
        // table instead of returning "".
        EXPECT_THROW(database.lookupBudgetYear("B17"), ESQLiteNativeException);  // no table anggaran
        exec(database.handle(), "CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER)");
        exec(database.handle(), "INSERT INTO anggaran VALUES ('B1', 1999)");
    }
    // The file is read after the Database has gone out of scope, so what is checked is the file as
    // it was left on close.
    const std::string bytes = readBytes(path);
    // The file is made of whole 4096-byte pages, has no plain SQLite header and never shows the
    // table name, so the schema is encrypted as well.
    ASSERT_GE(bytes.size(), 4096u);
    EXPECT_EQ(bytes.size() % 4096, 0u);
    EXPECT_NE(bytes.substr(0, 15), "SQLite format 3");
    EXPECT_EQ(bytes.find("anggaran"), std::string::npos) << "schema readable in the file";

    {
        Database again(kTestKey);
        // The existing file is the option here, so other.db is never created or used.
        again.connect(path, folder.file("other.db"));
        EXPECT_EQ(again.lookupBudgetYear("B1"), "1999");
        EXPECT_EQ(queryColumn(again.handle(), "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    }
    EXPECT_EQ(connectFailure(path, "another key"), "[FireDAC][Phys][SQLite] ERROR: file is not a database");
}

// Every kind of open failure (missing folder, wrong key, plain SQLite file, truncation, one
// flipped bit on page one) surfaces from connect as one exception carrying the engine's message.
TEST_F(DatabaseTest, ConnectFailuresAreOneEngineError)
{
    const std::string good = makeBudgetDatabase("good.db", 200);

    EXPECT_EQ(connectFailure(folder.file("no-such-folder/tevol.db")),
              "[FireDAC][Phys][SQLite] ERROR: unable to open database file");
    EXPECT_EQ(connectFailure(good, "wrong"), "[FireDAC][Phys][SQLite] ERROR: file is not a database");

    const std::string plain = folder.file("plain.db");
    {
        // Opened with plain sqlite3_open and no key, so plain.db is an unencrypted SQLite file
        // that the keyed connect must refuse.
        sqlite3* raw = nullptr;
        sqlite3_open(plain.c_str(), &raw);
        Connection db(raw);
        exec(db.get(), "CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER)");
    }
    EXPECT_EQ(connectFailure(plain), "[FireDAC][Phys][SQLite] ERROR: file is not a database");

    const std::string bytes = readBytes(good);
    const std::string truncated = folder.file("truncated.db");
    // Keeping only 1000 bytes cuts the file inside its first page.
    writeBytes(truncated, bytes.substr(0, 1000));
    EXPECT_EQ(connectFailure(truncated), "[FireDAC][Phys][SQLite] ERROR: file is not a database");

    const std::string flipped = folder.file("flipped.db");
    std::string damaged = bytes;
    // A single flipped bit on page one is enough for the page to fail decryption, so connect fails
    // instead of reading altered data.
    damaged[100] ^= 0x20;
    writeBytes(flipped, damaged);
    EXPECT_EQ(connectFailure(flipped), "[FireDAC][Phys][SQLite] ERROR: file is not a database");
}

// Damage outside page one does not stop connect; only a read that touches the damaged page fails,
// with SQLITE_CORRUPT.
TEST_F(DatabaseTest, DamageOnALaterPageSurfacesWhenThatPageIsRead)
{
    // 400 items make more than ten pages, as asserted below, so the damaged last page lies apart
    // from the page that serves the B17 lookup.
    const std::string path = makeBudgetDatabase("later.db", 400);
    std::string bytes = readBytes(path);
    ASSERT_GT(bytes.size(), 10 * 4096u);
    bytes[bytes.size() - 4096 + 500] ^= 0x01;  // the last page holds item rows
    writeBytes(path, bytes);

    Database database(kTestKey);
    database.connect(path, "");
    ASSERT_TRUE(database.connected());
    // B17 still reads, which shows that connect and the budget table are untouched by the damage.
    EXPECT_EQ(database.lookupBudgetYear("B17"), "2024");
    // A raw statement exposes the engine's own result code and message for the damaged read.
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database.handle(), "SELECT sum(length(note)) FROM item", -1, &stmt, nullptr),
              SQLITE_OK);
    // sum(length(note)) scans every item row, so the step reaches the damaged last page.
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_CORRUPT);
    EXPECT_STREQ(sqlite3_errmsg(database.handle()), "database disk image is malformed");
    sqlite3_finalize(stmt);
}

TEST_F(DatabaseTest, ConnectRunsTheSettingsAndDerivesTheKeyOnce)
{
    const std::string path = makeBudgetDatabase("settings.db");
    Database database(kTestKey);
    database.connect(path, "");
    sqlite3* db = database.handle();
    EXPECT_EQ(queryColumn(db, "PRAGMA cache_size"), std::vector<std::string>{"10000"});
    EXPECT_EQ(queryColumn(db, "PRAGMA locking_mode"), std::vector<std::string>{"exclusive"});
    // In SQLite's numbering, synchronous 0 is OFF and temp_store 2 is MEMORY.
    EXPECT_EQ(queryColumn(db, "PRAGMA synchronous"), std::vector<std::string>{"0"});
    EXPECT_EQ(queryColumn(db, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    EXPECT_EQ(queryColumn(db, "PRAGMA foreign_keys"), std::vector<std::string>{"1"});
    EXPECT_EQ(queryColumn(db, "PRAGMA temp_store"), std::vector<std::string>{"2"});
    // Three lookups and a full scan between them must reuse the keys already derived, so the count
    // stays at 1.
    for (int i = 0; i < 3; ++i)
        database.lookupBudgetYear("B17");
    queryColumn(db, "SELECT count(*) FROM item");
    EXPECT_EQ(keyDerivationCount(db), 1);

    database.reconnect();  // a new connection derives anew, once
    queryColumn(database.handle(), "SELECT count(*) FROM item");
    EXPECT_EQ(keyDerivationCount(database.handle()), 1);
}

TEST_F(DatabaseTest, BudgetYearLookup)
{
    // lookupBudgetYear returns the first matching year as text, or "" for no connection, no row,
    // NULL or an empty id; the id is bound as a parameter, and a real is formatted with the run's
    // decimal comma.
    const std::string path = makeBudgetDatabase("budget.db");
    Database database(kTestKey);
    // Called before connect, it returns "" instead of throwing.
    EXPECT_EQ(database.lookupBudgetYear("B17"), "") << "no connection, no statement";
    database.connect(path, "");
    const struct {
        std::string budgetId;
        std::string year;
    } cases[] = {
        {"B17", "2024"},      // integer year as digits
        {"B18", ""},          // NULL
        {"nothing", ""},      // no row
        {"", ""},             // no id: nothing runs
        {"it's", "2025"},     // a quote is part of the id
        {"B19", "2030"},      // several rows: the first
        {"' OR '1'='1", ""},  // bound, never pasted into the statement
        {"F", "2024,5"},      // a real number, with the run's decimal comma
    };
    // All cases share one connection, so each lookup must leave nothing behind that would disturb
    // the next.
    for (const auto& c : cases)
        EXPECT_EQ(database.lookupBudgetYear(c.budgetId), c.year) << c.budgetId;
}

// passphraseOf returns its argument unless it is empty; an empty setting yields a built-in
// 18-character value, which is checked only by its length and by differing from the setting.
TEST(Passphrase, IsTheKeySettingWithTheBuiltInValueAsDefault)
{
    EXPECT_EQ(passphraseOf("from-setting"), "from-setting");
    EXPECT_EQ(passphraseOf(" "), " ");  // blanks are a value
    const std::string builtIn = passphraseOf("");
    EXPECT_TRUE(builtIn != "from-setting");  // never print the key
    EXPECT_EQ(builtIn.size(), 18u);
}

}  // namespace
}  // namespace pt::data
