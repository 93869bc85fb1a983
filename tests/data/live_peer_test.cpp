// Our connection against a real SQLCipher 4 that lives in a second process at the same
// time: whatever the order of its work, its crash and our run, no committed row is lost
// and the WAL and -shm are only ever what SQLCipher itself would leave.

#include "base/errors.h"
#include "data/database.h"
#include "live_peer_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace pt::data {
namespace {

using namespace pt::data::testing;
using Values = std::vector<std::string>;

// While the peer holds the database, our connect waits for the lock and gives up with "database is
// locked" after at least 9.5 seconds. It leaves the database, the WAL and the -shm byte for byte
// as they were.
TEST_F(LivePeerTest, ConnectWhileThePeerStaysOpenFailsAfterTheWaitAndTouchesNothing)
{
    auto peer = startPeer();
    ASSERT_EQ(peer->send("create 300"), "ok");
    ASSERT_EQ(peer->send("insert 50"), "ok");
    // files() records the size and hash of the database, the -wal and the -shm, so any write by
    // our side would show.
    const Values before = files();
    ASSERT_NE(before[1], "-") << "the peer's rows are in its WAL";
    ASSERT_NE(before[2], "-");

    // The peer stays open past the connect's wait.
    const auto start = std::chrono::steady_clock::now();
    Database database(kTestKey);
    try {
        database.connect(path(), "");
        ADD_FAILURE() << "connected while the peer holds the database";
    } catch (const ESQLiteNativeException& e) {
        EXPECT_STREQ(e.what(), "[FireDAC][Phys][SQLite] ERROR: database is locked");
    }
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    std::printf("[ measured ] gave up after %.2f s\n", waited.count());
    // The lower bound only proves that the wait ran its course; the printed value shows how long
    // it actually took.
    EXPECT_GE(waited.count(), 9.5) << "gave up before the wait ran out";
    EXPECT_FALSE(database.connected());
    EXPECT_EQ(files(), before);

    // The peer goes on from its own WAL index and crashes: its recovery keeps every row.
    ASSERT_EQ(peer->send("insert 20"), "ok");
    peer->crash();
    expectPeerSees(370);
}

TEST_F(LivePeerTest, HotWalOfACrashedPeerIsRecoveredAndAPeerCrashAfterUsLosesNothing)
{
    {
        auto peer = startPeer();
        ASSERT_EQ(peer->send("create 200"), "ok");
        ASSERT_EQ(peer->send("insert 30"), "ok");
        peer->crash();
    }
    // The -shm left by the crashed peer is recorded; our connect must recover the WAL without
    // rewriting that file.
    const std::string shmBefore = files()[2];
    ASSERT_NE(shmBefore, "-");
    {
        Database database(kTestKey);
        database.connect(path(), "");
        // The 200 + 30 rows come back from the hot WAL.
        EXPECT_EQ(queryColumn(database.handle(), "SELECT count(*) || '/' || max(id) FROM item"),
                  Values{"230/230"});
        EXPECT_EQ(queryColumn(database.handle(), "PRAGMA integrity_check"), Values{"ok"});
    }
    // Closing checkpointed the rows into the file and removed the WAL, as SQLCipher
    // does; the -shm was never ours to write.
    EXPECT_FALSE(std::filesystem::exists(path() + "-wal"));
    EXPECT_EQ(files()[2], shmBefore);

    {
        auto peer = startPeer();
        EXPECT_EQ(peer->send(kSummarySql), summaryOf(230));
        ASSERT_EQ(peer->send("insert 40"), "ok");
        ASSERT_EQ(peer->send("insert 5"), "ok");
        peer->crash();
    }
    // The file now holds 230 + 40 + 5 = 275 rows, with the last 45 recovered from the crashed
    // peer's WAL.
    expectPeerSees(275);
}

TEST_F(LivePeerTest, OurCrashWhileConnectedLeavesThePeersWalAsItWas)
{
    {
        auto peer = startPeer();
        ASSERT_EQ(peer->send("create 120"), "ok");
        ASSERT_EQ(peer->send("insert 30"), "ok");
        peer->crash();
    }
    const Values before = files();
    // The child connects and then exits with _exit while still connected, as a crash; its exit
    // code reports whether it read all 120 + 30 = 150 rows.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Connected, the WAL recovered into our memory, then gone without closing.
        Database database(kTestKey);
        database.connect(path(), "");
        const bool read = queryColumn(database.handle(), "SELECT count(*) FROM item") == Values{"150"};
        _exit(read ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the crashed side did not read every row";
    // Neither the child's connect nor its death changed any of the three files.
    EXPECT_EQ(files(), before);

    auto peer = startPeer();
    ASSERT_EQ(peer->send("insert 10"), "ok");
    peer->crash();
    // A fresh peer sees 150 + 10 = 160 rows.
    expectPeerSees(160);
}

TEST_F(LivePeerTest, PeerIsKeptOutWhileWeAreConnectedAndGoesOnAfterwards)
{
    {
        auto peer = startPeer();
        ASSERT_EQ(peer->send("create 100"), "ok");
        ASSERT_EQ(peer->send("close"), "ok");
    }
    // This session is started but not yet opened; its open is made while we are connected and must
    // fail busy.
    PeerSession peer(path(), kTestKey);
    {
        Database database(kTestKey);
        database.connect(path(), "");
        EXPECT_EQ(queryColumn(database.handle(), "SELECT count(*) FROM item"), Values{"100"});
        EXPECT_EQ(peer.send("open"), "ERROR: SQLITE_BUSY: database is locked");
        EXPECT_EQ(queryColumn(database.handle(), "SELECT count(*) FROM item"), Values{"100"});
    }
    // Once our connection is gone, the same peer session reads all 100 rows and then writes more.
    EXPECT_EQ(peer.send(kSummarySql), summaryOf(100));
    ASSERT_EQ(peer.send("insert 10"), "ok");
    peer.crash();
    {
        Database database(kTestKey);
        database.connect(path(), "");
        // We read the 110 rows that the crashed peer left in its WAL.
        EXPECT_EQ(queryColumn(database.handle(), "SELECT count(*) FROM item"), Values{"110"});
    }
    expectPeerSees(110);
}

// A second Database on the same file is refused while the first stays connected, and the first
// keeps working.
TEST_F(LivePeerTest, ASecondRunWhileTheFirstStaysConnectedFailsAfterTheWait)
{
    {
        auto peer = startPeer();
        ASSERT_EQ(peer->send("create 10"), "ok");
        ASSERT_EQ(peer->send("close"), "ok");
    }
    Database first(kTestKey);
    first.connect(path(), "");
    Database second(kTestKey);
    EXPECT_THROW(second.connect(path(), ""), ESQLiteNativeException);
    EXPECT_FALSE(second.connected());
    EXPECT_EQ(queryColumn(first.handle(), "SELECT count(*) FROM item"), Values{"10"});
}

// Through the cipher VFS in normal locking mode, the WAL database left by the crashed peer cannot
// be read: prepare fails with SQLITE_CANTOPEN. Nothing on disk changes and the peer still sees all
// 50 rows.
TEST_F(LivePeerTest, WithoutExclusiveLockingAWalDatabaseDoesNotOpenThroughTheShim)
{
    {
        auto peer = startPeer();
        ASSERT_EQ(peer->send("create 50"), "ok");
        peer->crash();
    }
    const Values before = files();
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path().c_str(), &raw, SQLITE_OPEN_READWRITE, cipherVfsName()), SQLITE_OK);
        Connection db(raw);
        exec(db.get(), "PRAGMA key='" + std::string("test-key-''quoted''-4") + "'");
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM item", -1, &stmt, nullptr),
                  SQLITE_CANTOPEN);
        sqlite3_finalize(stmt);
    }
    EXPECT_EQ(files(), before);
    expectPeerSees(50);
}

}  // namespace
}  // namespace pt::data
