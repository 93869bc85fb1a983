#pragma once
// The real SQLCipher 4 as a second, long-lived process (tests/data/sqlcipher_peer_session.js):
// the test sends it one command at a time and waits for its answer, so the order of its
// reads, writes and crash against our side is exactly the one the test writes down.

#include "data_test_support.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace pt::data::testing {

class PeerSession {
public:
    PeerSession(const std::string& database, const std::string& key)
    {
        int toPeer[2];
        int fromPeer[2];
        if (pipe(toPeer) != 0 || pipe(fromPeer) != 0)
            return;
        const std::string script = PT_SOURCE_DIR "/tests/data/sqlcipher_peer_session.js";
        const std::string nodePath = (Peer::directory() / "node_modules").string();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toPeer[0], 0);
            dup2(fromPeer[1], 1);
            close(toPeer[0]);
            close(toPeer[1]);
            close(fromPeer[0]);
            close(fromPeer[1]);
            setenv("PEER_KEY", key.c_str(), 1);
            setenv("NODE_PATH", nodePath.c_str(), 1);
            execlp("node", "node", script.c_str(), database.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toPeer[0]);
        close(fromPeer[1]);
        in_ = fdopen(toPeer[1], "w");
        out_ = fdopen(fromPeer[0], "r");
    }

    ~PeerSession()
    {
        if (in_)
            fclose(in_);
        if (pid_ > 0) {
            if (!exited_) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (out_)
            fclose(out_);
    }

    PeerSession(const PeerSession&) = delete;
    PeerSession& operator=(const PeerSession&) = delete;

    // Sends one command and returns its one-line answer ("ok", JSON rows or "ERROR: ...").
    std::string send(const std::string& command)
    {
        if (!in_ || !out_)
            return "ERROR: no peer process";
        std::fputs((command + "\n").c_str(), in_);
        std::fflush(in_);
        std::string line;
        int c;
        while ((c = std::fgetc(out_)) != EOF && c != '\n')
            line += static_cast<char>(c);
        return c == EOF && line.empty() ? "ERROR: the peer ended" : line;
    }

    // Kills the peer the way a crash does: no close, its WAL and -shm stay as they are.
    void crash()
    {
        std::fputs("crash\n", in_);
        std::fflush(in_);
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

}  // namespace pt::data::testing
