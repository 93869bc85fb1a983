// Our own rollback journals and WAL frames read back through the cipher: what a crash,
// a rollback or a WAL left behind must give back.

#include "data/database.h"
#include "data_test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace pt::data {
namespace {

using namespace pt::data::testing;
using Values = std::vector<std::string>;

// The fixture covers journals and WAL files made by our own keyed connections. summary folds the
// count, the amount total and the number of notes starting with 'x' into one string, so any lost
// or stray change to notes or amounts shows.
class JournalWalTest : public ::testing::Test {
protected:
    // The connection closes at return, so the rows are committed before a test reopens the file.
    std::string makeItems(const std::string& name, const std::string& journalMode, int rows)
    {
        const std::string path = folder.file(name);
        Connection db = openKeyed(path, kTestKey, journalMode);
        fillItems(db.get(), 1, rows);
        return path;
    }

    Values summary(sqlite3* db)
    {
        return queryColumn(
            db, "SELECT count(*) || '/' || sum(amount) || '/' || sum(substr(note, 1, 1) = 'x') FROM item");
    }

    ScratchFolder folder;
};

TEST_F(JournalWalTest, RollbackAfterPagesReachedTheFileRestoresThem)
{
    const std::string path = makeItems("rollback.db", "DELETE", 400);
    Connection db = openKeyed(path, kTestKey, "DELETE");
    const Values before = summary(db.get());
    // A five-page cache forces changed pages out to the file mid-transaction, so the rollback must
    // restore them from the journal rather than just drop the cache.
    exec(db.get(), "PRAGMA cache_size = 5");
    exec(db.get(), "BEGIN");
    exec(db.get(), "UPDATE item SET note = upper(note), amount = -1");
    // Copying every row under ids shifted by 1000 and then deleting a third of them grows and
    // reshapes the table, so the rollback has many kinds of page to undo.
    exec(db.get(), "INSERT INTO item SELECT id + 1000, name, amount, note FROM item");
    exec(db.get(), "DELETE FROM item WHERE id % 3 = 0");
    exec(db.get(), "ROLLBACK");
    EXPECT_EQ(summary(db.get()), before);
    EXPECT_EQ(queryColumn(db.get(), "PRAGMA integrity_check"), Values{"ok"});
}

TEST_F(JournalWalTest, HotJournalLeftByACrashIsRolledBackOnConnect)
{
    const std::string path = makeItems("hot.db", "DELETE", 400);
    Values before;
    {
        Connection db = openKeyed(path, kTestKey, "DELETE");
        before = summary(db.get());
    }
    // The child dies by _exit without running destructors, so its open transaction stays behind as
    // a hot -journal.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Connection db = openKeyed(path, kTestKey, "DELETE");
        sqlite3_exec(db.get(), "PRAGMA cache_size = 5; BEGIN; UPDATE item SET note = upper(note);", nullptr,
                     nullptr, nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
    // The notes' run of x bytes must not appear in the journal, whose pages are encrypted like the
    // file's.
    EXPECT_EQ(readBytes(path + "-journal").find("xxxxxxxx"), std::string::npos) << "plaintext in the journal";

    Database database(kTestKey);
    // connect must find the hot journal and roll it back before the first read.
    database.connect(path, "");
    EXPECT_EQ(summary(database.handle()), before);
    EXPECT_EQ(queryColumn(database.handle(), "PRAGMA integrity_check"), Values{"ok"});
}

TEST_F(JournalWalTest, WalFramesLeftBehindAreReadAndCheckpointed)
{
    const std::string path = folder.file("frames.db");
    Values written;
    {
        Connection db = openKeyed(path, kTestKey, "WAL");
        int off = 1;
        // SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE and an autocheckpoint of 0 keep every frame in -wal
        // after close, so the next connect must read the frames itself.
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &off);
        exec(db.get(), "PRAGMA wal_autocheckpoint = 0");
        exec(db.get(), "PRAGMA cache_size = 5");
        fillItems(db.get(), 1, 300);
        exec(db.get(), "BEGIN");
        exec(db.get(), "UPDATE item SET note = upper(note) WHERE id % 2 = 0");
        exec(db.get(), "UPDATE item SET amount = amount * 2");
        exec(db.get(), "COMMIT");
        fillItems(db.get(), 301, 100);
        written = summary(db.get());
    }
    // More than twenty pages of frames show that the changes really sit in the WAL.
    ASSERT_GT(std::filesystem::file_size(path + "-wal"), 20 * 4096u);
    const std::string wal = readBytes(path + "-wal");
    EXPECT_EQ(wal.find("item 1"), std::string::npos) << "plaintext in the WAL";

    {
        Database database(kTestKey);
        database.connect(path, "");
        EXPECT_EQ(summary(database.handle()), written);
        EXPECT_EQ(queryColumn(database.handle(), "PRAGMA integrity_check"), Values{"ok"});
    }
    // Our connection's close checkpointed the frames into the file and removed the -wal.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    // A plain keyed open then finds the same rows in the main file alone.
    Connection db = openKeyed(path, kTestKey, "WAL");
    EXPECT_EQ(summary(db.get()), written);
}

TEST_F(JournalWalTest, AFrameDamagedOnDiskEndsTheLogBeforeIt)
{
    // The last transaction's frames are dropped, never read as garbage.
    const std::string path = folder.file("torn.db");
    Values firstCommit;
    {
        Connection db = openKeyed(path, kTestKey, "WAL");
        int off = 1;
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &off);
        exec(db.get(), "PRAGMA wal_autocheckpoint = 0");
        fillItems(db.get(), 1, 100);
        firstCommit = summary(db.get());
        fillItems(db.get(), 101, 100);
    }
    std::string wal = readBytes(path + "-wal");
    // One bit in the last frame makes that frame fail its check, so the log ends before it and the
    // second batch of 100 items is dropped whole.
    wal[wal.size() - 100] ^= 0x01;  // inside the last frame's page
    writeBytes(path + "-wal", wal);

    Database database(kTestKey);
    database.connect(path, "");
    EXPECT_EQ(summary(database.handle()), firstCommit);
}

}  // namespace
}  // namespace pt::data
