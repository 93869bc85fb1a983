// Our files against the real SQLCipher 4, both ways.

#include "base/errors.h"
#include "data/database.h"
#include "data/report_query.h"
#include "data_test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace pt::data {
namespace {

using namespace pt::data::testing;

// count, sum of amounts, largest id and total note length of items 1..n as both sides
// make them.
std::string expectedSummary(int n)
{
    // Each note's length is 200 plus the digit count of its id; for n = 10 the total is 9*201 +
    // 202 = 2011.
    long long noteLength = 0;
    for (int i = 1; i <= n; ++i)
        noteLength += 200 + static_cast<long long>(std::to_string(i).size());
    // Amounts are 1.5 times the id, summed; for n = 4 this is 1.5*4*5/2 = 15, printed by %.17g as
    // "15".
    const double amount = 1.5 * n * (n + 1) / 2;
    char sum[64];
    std::snprintf(sum, sizeof sum, "%.17g", amount);
    // The order follows kSummarySql (count, sum, max id, note length), and the trailing newline
    // matches the peer's one output line.
    return "[" + std::to_string(n) + "," + sum + "," + std::to_string(n) + "," + std::to_string(noteLength) +
           "]\n";
}

const char* const kSummarySql = "SELECT count(*), sum(amount), max(id), sum(length(note)) FROM item";

class PeerTest : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_PEER(); }

    // Builds "command file [argument] [mode]" with the file and argument quoted and the mode left
    // bare, then runs the peer once with kTestKey.
    Peer::Result peer(const std::string& command, const std::string& file, const std::string& argument = "",
                      const std::string& mode = "")
    {
        std::string arguments = command + " " + quoteArg(file);
        if (!argument.empty())
            arguments += " " + quoteArg(argument);
        if (!mode.empty())
            arguments += " " + mode;
        return Peer::run(kTestKey, arguments);
    }

    // Our side's summary through the connection and a report query, as the run reads.
    std::string ourSummary(const std::string& path)
    {
        // The summary is read through Database and ReportQuery, the same path as a real run, not
        // through a raw handle.
        Database database(kTestKey);
        database.connect(path, "");
        // Every file these tests read through here holds B17 with the year 2024.
        EXPECT_EQ(database.lookupBudgetYear("B17"), "2024");
        writeBytes(folder.file("summary.sql"), kSummarySql);
        ReportQuery query(database);
        query.load(folder.file("summary.sql"));
        query.open();
        std::string text = "[";
        // The four columns are formatted as the peer formats them, reals with %.17g and integers
        // as they are, so both strings compare equal.
        for (std::size_t i = 0; i < 4; ++i) {
            const auto value = query.value(i);
            if (i)
                text += ",";
            if (value.is<double>()) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%.17g", value.get<double>());
                text += buffer;
            } else {
                text += std::to_string(value.get<std::int64_t>());
            }
        }
        return text + "]\n";
    }

    bool exists(const std::string& path) { return std::filesystem::exists(path); }

    ScratchFolder folder;
};

TEST_F(PeerTest, FilesThePeerWritesAreReadWithEveryRowAndStayReadableForIt)
{
    // The peer leaves the data in the file (delete), in a closed WAL (wal), or in a WAL left by a
    // crash (hot-wal).
    for (const char* mode : {"delete", "wal", "hot-wal"}) {
        SCOPED_TRACE(mode);
        const std::string path = folder.file(std::string(mode) + ".db");
        const auto created = peer("create", path, "1500", mode);
        ASSERT_EQ(created.status, 0) << created.output;
        // hot-wal must leave more than 50 pages in -wal; otherwise the case would test nothing
        // beyond plain wal.
        if (std::string(mode) == "hot-wal") {
            ASSERT_GT(std::filesystem::file_size(path + "-wal"), 50 * 4096u) << "no hot WAL left behind";
        }

        EXPECT_EQ(ourSummary(path), expectedSummary(1500));

        // The peer reads the file again after our connection has checkpointed and closed it.
        EXPECT_EQ(peer("query", path, kSummarySql).output, expectedSummary(1500));
        EXPECT_EQ(peer("query", path, "PRAGMA integrity_check").output, "[\"ok\"]\n");
        // After our connection, the peer still finds the journal mode to be wal.
        EXPECT_EQ(peer("journal", path).output, "wal\n");
    }
}

TEST_F(PeerTest, HotWalAppendedToAnOlderDatabaseLosesNoCommittedRow)
{
    const std::string path = folder.file("appended.db");
    ASSERT_EQ(peer("create", path, "400", "wal").status, 0);
    // An insert with no mode adds its 600 rows on top of the 400 already in the file, and they
    // stay in the -wal.
    const auto inserted = peer("insert", path, "600");
    ASSERT_EQ(inserted.status, 0) << inserted.output;
    ASSERT_TRUE(exists(path + "-wal"));

    // 400 + 600 = 1000 rows, none lost.
    EXPECT_EQ(ourSummary(path), expectedSummary(1000));
    EXPECT_EQ(peer("query", path, kSummarySql).output, expectedSummary(1000));
}

TEST_F(PeerTest, DatabasesWeCreateOpenInThePeer)
{
    const std::string path = folder.file("tevol.db");
    {
        Database database(kTestKey);
        // With an empty option the path is the default, and connect creates it.
        database.connect("", path);
        fillItems(database.handle(), 1, 800);
        exec(database.handle(), "INSERT INTO anggaran VALUES ('B17', 2024)");
    }
    // Closing our connection left no -wal, so the peer reads everything from the main file.
    EXPECT_FALSE(exists(path + "-wal"));
    EXPECT_EQ(peer("query", path, kSummarySql).output, expectedSummary(800));
    EXPECT_EQ(peer("query", path, "PRAGMA integrity_check").output, "[\"ok\"]\n");
    EXPECT_EQ(peer("journal", path).output, "wal\n");
    // A peer with another key gets the engine's not-a-database error.
    EXPECT_EQ(Peer::run("another key", "query " + quoteArg(path) + " 'SELECT 1'").output,
              "ERROR: SQLITE_NOTADB: file is not a database\n");
}

TEST_F(PeerTest, WalFramesWeLeaveBehindAreReadByThePeer)
{
    const std::string path = folder.file("frames.db");
    {
        Connection db = openKeyed(path, kTestKey, "WAL");
        int off = 1;
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &off);
        exec(db.get(), "PRAGMA wal_autocheckpoint = 0");
        exec(db.get(), "PRAGMA cache_size = 5");  // spill mid-transaction: frames get rewritten
        fillItems(db.get(), 1, 300);
        exec(db.get(), "INSERT INTO anggaran VALUES ('B17', 2024)");
        exec(db.get(), "BEGIN");
        // The two updates rewrite every item page twice inside one transaction; note lengths stay
        // the same, so the summary still matches.
        exec(db.get(), "UPDATE item SET note = upper(note)");
        exec(db.get(), "UPDATE item SET note = lower(note)");
        exec(db.get(), "COMMIT");
        fillItems(db.get(), 301, 300);
    }
    ASSERT_GT(std::filesystem::file_size(path + "-wal"), 50 * 4096u);
    // The peer reads 300 + 300 = 600 rows from the frames we left.
    EXPECT_EQ(peer("query", path, kSummarySql).output, expectedSummary(600));
    EXPECT_EQ(peer("query", path, "PRAGMA integrity_check").output, "[\"ok\"]\n");
}

TEST_F(PeerTest, HotRollbackJournalOfThePeerIsRolledBack)
{
    const std::string path = folder.file("journal.db");
    ASSERT_EQ(peer("create", path, "300", "delete").status, 0);
    // The peer dies mid-transaction and leaves a hot journal; only the 300 committed items may
    // remain.
    const auto crashed = peer("crash-journal", path, "500");
    ASSERT_EQ(crashed.status, 0) << crashed.output;
    ASSERT_TRUE(exists(path + "-journal")) << "no hot journal left behind";

    // We roll the peer's journal back before reading, then the peer reads the same result.
    EXPECT_EQ(ourSummary(path), expectedSummary(300));
    EXPECT_EQ(peer("query", path, kSummarySql).output, expectedSummary(300));
    EXPECT_EQ(peer("query", path, "PRAGMA integrity_check").output, "[\"ok\"]\n");
}

TEST_F(PeerTest, HotRollbackJournalWeLeaveIsRolledBackByThePeer)
{
    const std::string path = folder.file("ours.db");
    {
        Connection db = openKeyed(path, kTestKey, "DELETE");
        fillItems(db.get(), 1, 300);
        exec(db.get(), "INSERT INTO anggaran VALUES ('B17', 2024)");
    }
    // The child exits with _exit inside the transaction, skipping close, so a hot journal stays
    // behind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies inside a transaction whose pages already reached the file.
        Connection db = openKeyed(path, kTestKey, "DELETE");
        sqlite3_exec(db.get(), "PRAGMA cache_size = 5; BEGIN; UPDATE item SET note = upper(note);", nullptr,
                     nullptr, nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(exists(path + "-journal"));
    // No note still starts with the uppercase X the dead update wrote, so the peer rolled our
    // journal back.
    EXPECT_EQ(peer("query", path, "SELECT count(*) FROM item WHERE substr(note, 1, 1) = 'X'").output,
              "[0]\n");
    EXPECT_EQ(peer("query", path, kSummarySql).output, expectedSummary(300));
    EXPECT_EQ(peer("query", path, "PRAGMA integrity_check").output, "[\"ok\"]\n");
}

// A wrong key or damage on page one fails at connect as not-a-database, and truncation past page
// one fails at connect as malformed. A flipped bit on a later page passes connect and fails at the
// first query.
TEST_F(PeerTest, DamagedOrForeignFilesGiveOneErrorAndNoGarbage)
{
    const std::string source = folder.file("source.db");
    ASSERT_EQ(peer("create", source, "1500", "delete").status, 0);
    const std::string bytes = readBytes(source);
    ASSERT_GT(bytes.size(), 40 * 4096u);

    auto variant = [&](const std::string& name, std::string content) {
        const std::string path = folder.file(name);
        writeBytes(path, content);
        return path;
    };
    std::string page1Flip = bytes;
    page1Flip[2000] ^= 0x04;
    std::string laterFlip = bytes;
    // The flipped bit lies on the third page from the end, away from the pages connect reads.
    laterFlip[bytes.size() - 3 * 4096 + 1234] ^= 0x80;

    enum class Fails { OnConnect, OnQuery };
    const std::string notADatabase = "[FireDAC][Phys][SQLite] ERROR: file is not a database";
    const std::string malformed = "[FireDAC][Phys][SQLite] ERROR: database disk image is malformed";
    const struct {
        std::string label;
        std::string path;
        std::string key;
        Fails where;
        std::string message;
    } cases[] = {
        {"wrong key", source, "not the key", Fails::OnConnect, notADatabase},
        {"truncated inside page 1", variant("short.db", bytes.substr(0, 3000)), kTestKey, Fails::OnConnect,
         notADatabase},
        {"truncated inside page 2", variant("truncated.db", bytes.substr(0, 4096 + 100)), kTestKey,
         Fails::OnConnect, malformed},
        {"truncated to half", variant("half.db", bytes.substr(0, bytes.size() / 2 + 10)), kTestKey,
         Fails::OnConnect, malformed},
        {"flipped byte on page 1", variant("page1.db", page1Flip), kTestKey, Fails::OnConnect, notADatabase},
        {"flipped byte on a later page", variant("later.db", laterFlip), kTestKey, Fails::OnQuery, malformed},
    };
    writeBytes(folder.file("all.sql"), "SELECT sum(length(note)) FROM item");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case has its own Database with the case's key, and the query is loaded before
        // connect.
        Database database(c.key);
        ReportQuery query(database);
        query.load(folder.file("all.sql"));
        try {
            database.connect(c.path, "");
            // Getting here means connect succeeded, which only the later-page case expects.
            EXPECT_EQ(c.where, Fails::OnQuery) << "connected";
            query.open();
            ADD_FAILURE() << "read a damaged file";
        } catch (const ESQLiteNativeException& e) {
            // After the throw, the object counts as connected only when the failure came from the
            // query.
            EXPECT_EQ(database.connected(), c.where == Fails::OnQuery);
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace pt::data
