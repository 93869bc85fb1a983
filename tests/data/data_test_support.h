#pragma once
// Shared pieces of the data tests: a scratch folder, raw keyed connections through the
// cipher VFS, and the SQLCipher peer.

#include "data/cipher_vfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "support/missing_tool.h"

namespace pt::data::testing {

// A passphrase with a quote, so the key statement's quoting is exercised everywhere.
inline const std::string kTestKey = "test-key-'quoted'-4";

class ScratchFolder {
public:
    ScratchFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("pt-data-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(getpid());
        for (char& c : name)
            c = c == '/' ? '_' : c;
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct SqliteClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, SqliteClose>;

inline void exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string text = error ? error : "";
    sqlite3_free(error);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << text;
}

// A keyed connection through the cipher VFS with the given journal mode; besides the
// settings the shim needs for a WAL (exclusive locking from the start) and to keep
// temporary data in memory, none, so tests can drive journals and the WAL themselves.
inline Connection openKeyed(const std::string& path, const std::string& key, const std::string& journalMode)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, cipherVfsName());
    Connection db(raw);
    std::string quoted;
    for (char c : key)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    exec(db.get(), "PRAGMA key='" + quoted + "'");
    exec(db.get(), "PRAGMA locking_mode=EXCLUSIVE");
    exec(db.get(), "PRAGMA temp_store=MEMORY");
    int reserve = 80;
    sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    exec(db.get(), "PRAGMA journal_mode=" + journalMode);
    return db;
}

inline std::vector<std::string> queryColumn(sqlite3* db, const std::string& sql)
{
    std::vector<std::string> values;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        values.emplace_back(text ? text : "NULL");
    }
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return values;
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The table the item tests share: `rows` rows whose text and amounts the peer makes
// the same way (see sqlcipher_peer.js).
inline void fillItems(sqlite3* db, int from, int count)
{
    exec(db, "CREATE TABLE IF NOT EXISTS anggaran (id_anggaran TEXT, tahun_anggaran INTEGER)");
    exec(
        db,
        "CREATE TABLE IF NOT EXISTS item (id INTEGER PRIMARY KEY, name VARCHAR(10), amount REAL, note TEXT)");
    exec(db, "BEGIN");
    for (int i = from; i < from + count; ++i)
        exec(db, "INSERT INTO item VALUES (" + std::to_string(i) + ", 'item " + std::to_string(i) + "', " +
                     std::to_string(i * 1.5) + ", '" + std::string(200, 'x') + std::to_string(i) + "')");
    exec(db, "COMMIT");
}

// The real SQLCipher 4, driven through tests/data/sqlcipher_peer.js.
class Peer {
public:
    static std::filesystem::path directory()
    {
        if (const char* dir = std::getenv("SQLCIPHER_PEER_DIR"); dir && *dir)
            return dir;
        const char* home = std::getenv("HOME");
        return std::filesystem::path(home ? home : "/root") / ".cache/printtevol/sqlcipher-peer";
    }
    static bool available()
    {
        return std::filesystem::exists(directory() / "node_modules/@journeyapps/sqlcipher/build/Release");
    }

    struct Result {
        int status = -1;
        std::string output;
    };

    // Runs one peer command with `key`; the key travels in the environment only. The
    // result holds standard output; the peer's own log goes to standard error.
    static Result run(const std::string& key, const std::string& arguments)
    {
        setenv("PEER_KEY", key.c_str(), 1);
        setenv("NODE_PATH", (directory() / "node_modules").c_str(), 1);
        const std::string command = "node '" PT_SOURCE_DIR "/tests/data/sqlcipher_peer.js' " + arguments;
        Result result;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return result;
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.output.append(buffer, n);
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        unsetenv("PEER_KEY");
        return result;
    }
};

// Skips a peer test where the peer is missing, except under CI where that is a failure.
#define REQUIRE_PEER()                                                                            \
    do {                                                                                          \
        if (!::pt::data::testing::Peer::available()) {                                            \
            if (std::getenv("CI"))                                                                \
                FAIL() << "SQLCipher peer missing in " << ::pt::data::testing::Peer::directory(); \
            PT_MISSING() << "SQLCipher peer not built (scripts/build-sqlcipher-peer)";            \
        }                                                                                         \
    } while (0)

// One shell word.
inline std::string quoteArg(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace pt::data::testing
