// Printing while the application works: a connect waits for the application (or another
// of our runs) to let go of the file, gives up after the wait with the locked line, and
// a run gives the file back once its rows are in memory. Whatever the interleaving, the
// application keeps every row it committed and the file stays sound.

#include "base/errors.h"
#include "data/database.h"
#include "data/report_query.h"
#include "live_peer_fixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace pt::data {
namespace {

using namespace pt::data::testing;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One of our runs in a process of its own: connects as the program does, reads every
// item through a report query, stays connected `holdMs` more, gives the file back and
// lives `lingerMs` longer, as layout and export would. It reports two lines: "connected"
// and then "released <items> <seconds to connect> <seconds connected>", or "error <line>".
class OurRun {
public:
    OurRun(const std::string& path, const std::string& folder, int holdMs, int lingerMs)
    {
        int lines[2];
        if (pipe(lines) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(lines[0]);
            FILE* out = fdopen(lines[1], "w");
            _exit(runChild(out, path, folder, holdMs, lingerMs));
        }
        close(lines[1]);
        in_ = fdopen(lines[0], "r");
    }
    ~OurRun()
    {
        if (in_)
            fclose(in_);
        if (pid_ > 0 && !ended_)
            waitpid(pid_, nullptr, 0);
    }
    OurRun(const OurRun&) = delete;
    OurRun& operator=(const OurRun&) = delete;

    // The next line the run reports; empty once it has ended.
    std::string nextLine()
    {
        std::string line;
        int c;
        while (in_ && (c = std::fgetc(in_)) != EOF && c != '\n')
            line += static_cast<char>(c);
        return line;
    }

    bool stillRunning() { return !ended_ && waitpid(pid_, nullptr, WNOHANG) == 0; }

    // Waits for the end of the run; true when it exited normally.
    bool end()
    {
        int status = 0;
        ended_ = waitpid(pid_, &status, 0) == pid_;
        return ended_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    static int runChild(FILE* out, const std::string& path, const std::string& folder, int holdMs,
                        int lingerMs)
    {
        const auto start = Clock::now();
        try {
            Database database(kTestKey);
            database.connect(path, "");
            const double waited = secondsSince(start);
            const auto connectedAt = Clock::now();
            std::fprintf(out, "connected\n");
            std::fflush(out);
            const std::string file = folder + "/q-" + std::to_string(getpid()) + ".sql";
            writeBytes(file, "SELECT id FROM item");
            ReportQuery query(database);
            query.load(file);
            query.open();
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            database.release();
            std::fprintf(out, "released %zu %.3f %.3f\n", query.recordCount(), waited,
                         secondsSince(connectedAt));
        } catch (const Exception& e) {
            std::fprintf(out, "error %s\n", e.line().c_str());
        }
        std::fflush(out);
        std::this_thread::sleep_for(std::chrono::milliseconds(lingerMs));
        return 0;
    }

    pid_t pid_ = -1;
    bool ended_ = false;
    FILE* in_ = nullptr;
};

struct Released {
    std::size_t items = 0;
    double waited = 0;  // seconds from the start to connected, the key's derivation included
    double held = 0;    // seconds from connected to released
};

// The figures of a "released" line; fails the test for anything else.
Released releasedFrom(const std::string& line)
{
    Released released;
    std::istringstream in(line);
    std::string word;
    in >> word >> released.items >> released.waited >> released.held;
    EXPECT_EQ(word, "released") << line;
    return released;
}

class SharedDatabaseTest : public LivePeerTest {
protected:
    void SetUp() override
    {
        LivePeerTest::SetUp();
        if (IsSkipped())
            return;
        auto peer = startPeer();
        ASSERT_EQ(peer->send("create 100"), "ok");
        ASSERT_EQ(peer->send("close"), "ok");
    }

    // Connects and reads the items, as a run does before its layout.
    std::string connectAndCount(Database& database) const
    {
        database.connect(path(), "");
        return queryColumn(database.handle(), "SELECT count(*) FROM item").at(0);
    }
};

struct PeerState {
    const char* label;
    const char* command;  // what the peer does before it lets go ("" for nothing)
    int committedRows;    // rows the peer commits when it lets go
};

class ConnectWaitsForThePeer : public SharedDatabaseTest, public ::testing::WithParamInterface<PeerState> {};

TEST_P(ConnectWaitsForThePeer, AndReadsWhatItLeft)
{
    auto peer = startPeer();
    if (*GetParam().command) {
        ASSERT_EQ(peer->send(GetParam().command), "ok");
    }
    ASSERT_EQ(peer->send("close-after 2000"), "ok");

    const auto start = Clock::now();
    Database database(kTestKey);
    const std::string count = connectAndCount(database);
    const double waited = secondsSince(start);
    std::printf("[ measured ] peer %s: connected after %.2f s\n", GetParam().label, waited);
    EXPECT_GE(waited, 1.5) << "connected while the peer still had the file open";
    EXPECT_EQ(count, std::to_string(100 + GetParam().committedRows));
    database.release();
    expectPeerSees(100 + GetParam().committedRows);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectWaitsForThePeer,
                         ::testing::Values(PeerState{"idle", "", 0}, PeerState{"read", "begin read", 0},
                                           PeerState{"write", "begin write 25", 25}),
                         [](const auto& param) { return std::string(param.param.label); });

TEST_F(SharedDatabaseTest, ASecondConnectionWaitsForTheFirstToGiveTheFileBack)
{
    Database first(kTestKey);
    ASSERT_EQ(connectAndCount(first), "100");
    Database second(kTestKey);
    std::string secondCount;
    std::thread waiting([&] { secondCount = connectAndCount(second); });
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_FALSE(second.connected()) << "both connections had the file at once";
    first.release();
    EXPECT_FALSE(first.connected());
    waiting.join();
    EXPECT_EQ(secondCount, "100");
    second.release();
    expectPeerSees(100);
}

TEST_F(SharedDatabaseTest, TwoRunsHalfASecondApartBothRead)
{
    OurRun first(path(), folder.path().string(), 1500, 3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    OurRun second(path(), folder.path().string(), 300, 0);
    EXPECT_EQ(first.nextLine(), "connected");
    const Released a = releasedFrom(first.nextLine());
    EXPECT_EQ(second.nextLine(), "connected");
    const Released b = releasedFrom(second.nextLine());
    EXPECT_TRUE(first.stillRunning()) << "the second run had to wait for the first to end";
    std::printf("[ measured ] first: connected after %.2f s, held %.2f s; second: %.2f s, %.2f s\n", a.waited,
                a.held, b.waited, b.held);
    EXPECT_EQ(a.items, 100u);
    EXPECT_EQ(b.items, 100u);
    EXPECT_TRUE(second.end());
    EXPECT_TRUE(first.end());
    expectPeerSees(100);
}

TEST_F(SharedDatabaseTest, TenRunsAtOnceAllRead)
{
    std::vector<std::unique_ptr<OurRun>> runs;
    for (int i = 0; i < 10; ++i)
        runs.push_back(std::make_unique<OurRun>(path(), folder.path().string(), 0, 1000));
    double longestWait = 0;
    double longestHold = 0;
    for (auto& run : runs) {
        EXPECT_EQ(run->nextLine(), "connected");
        const Released released = releasedFrom(run->nextLine());
        EXPECT_EQ(released.items, 100u);
        longestWait = std::max(longestWait, released.waited);
        longestHold = std::max(longestHold, released.held);
    }
    for (auto& run : runs)
        EXPECT_TRUE(run->end());
    std::printf("[ measured ] ten runs: longest to connect %.2f s, longest held %.2f s\n", longestWait,
                longestHold);
    expectPeerSees(100);
}

TEST_F(SharedDatabaseTest, ThePeerCommitsWhileARunLaysOut)
{
    OurRun run(path(), folder.path().string(), 1000, 4000);
    ASSERT_EQ(run.nextLine(), "connected");
    // The peer comes while the run reads: it waits for the file, then writes.
    const auto start = Clock::now();
    auto peer = std::make_unique<PeerSession>(path(), kTestKey);
    ASSERT_EQ(peer->send("open 20000"), "ok");
    ASSERT_EQ(peer->send("insert 30"), "ok");
    const double committed = secondsSince(start);
    EXPECT_TRUE(run.stillRunning()) << "the peer could only write once the run had ended";
    const Released released = releasedFrom(run.nextLine());
    std::printf("[ measured ] run held %.2f s; the peer committed %.2f s after it came\n", released.held,
                committed);
    EXPECT_EQ(released.items, 100u) << "the run read rows the peer committed later";
    ASSERT_EQ(peer->send("close"), "ok");
    EXPECT_TRUE(run.end());
    expectPeerSees(130);
}

}  // namespace
}  // namespace pt::data
