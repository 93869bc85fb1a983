#pragma once
// A real SQLCipher 4 standing for the application on the same file as our side: the
// file's state on disk and what a fresh peer reads after everything.

#include "data_test_support.h"
#include "peer_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pt::data::testing {

using Values = std::vector<std::string>;

inline const char* const kSummarySql = "query SELECT count(*), max(id), sum(amount) FROM item";

// The peer's answer to kSummarySql for items 1..n.
inline std::string summaryOf(int n)
{
    char sum[64];
    std::snprintf(sum, sizeof sum, "%.17g", 1.5 * n * (n + 1) / 2);
    return "[[" + std::to_string(n) + "," + std::to_string(n) + "," + sum + "]]";
}

class LivePeerTest : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_PEER(); }

    std::string path() const { return folder.file("tevol.db"); }

    // Size and digest of the database, its WAL and its -shm ("-" for a missing file).
    Values files() const
    {
        Values state;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const std::string file = path() + suffix;
            if (!std::filesystem::exists(file)) {
                state.push_back("-");
                continue;
            }
            const std::string bytes = readBytes(file);
            state.push_back(std::to_string(bytes.size()) + "/" +
                            std::to_string(std::hash<std::string>{}(bytes)));
        }
        return state;
    }

    // A fresh peer process on the file, opened.
    std::unique_ptr<PeerSession> startPeer() const
    {
        auto peer = std::make_unique<PeerSession>(path(), kTestKey);
        EXPECT_EQ(peer->send("open"), "ok");
        return peer;
    }

    // What a fresh peer reads after everything before it: every row and a sound file.
    void expectPeerSees(int rows) const
    {
        auto peer = startPeer();
        EXPECT_EQ(peer->send(kSummarySql), summaryOf(rows));
        EXPECT_EQ(peer->send("query PRAGMA integrity_check"), R"([["ok"]])");
        EXPECT_EQ(peer->send("close"), "ok");
    }

    ScratchFolder folder;
};

}  // namespace pt::data::testing
