#include "data/database.h"

#include "base/errors.h"
#include "data/cipher_vfs.h"
#include "data/statement.h"

#include "crypto/crypto.h"
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace pt::data {
namespace {

// The passphrase the budgeting application has always created its databases with.
constexpr const char* kBuiltInPassphrase = "Tq8vXe2LpZw7Hn5cGy";

// Set right after the key, before anything reads the file. Exclusive locking keeps the
// WAL index in this process's memory (the cipher VFS offers no shared memory, so a WAL
// database opens only this way) and keeps every other process out while connected:
// the connect waits for the application to let go (kBusyTimeoutMs) and otherwise fails
// as "database is locked" with its files untouched. Temporary data (sort spills,
// temporary tables) holds decrypted rows and stays in memory.
constexpr const char* kBeforeFirstRead[] = {
    "PRAGMA locking_mode = Exclusive",
    "PRAGMA temp_store = Memory",
};

// What the connect runs next, each as "PRAGMA name = value", in this order.
constexpr const char* kConnectPragmas[] = {
    "PRAGMA cache_size = 10000",
    "PRAGMA synchronous = Off",
    "PRAGMA journal_mode = WAL",
    "PRAGMA foreign_keys = On",
};

constexpr int kCipherReserveBytes = 80;

// How long a connect waits for another connection to let go of the file, the data-access
// layer's default busy timeout.
constexpr int kBusyTimeoutMs = 10000;

// The engine's own memory (page cache, sorter, recursive queries): far above what a
// report's queries need, far below what would exhaust the machine.
constexpr sqlite3_int64 kEngineHeapLimit = sqlite3_int64{512} << 20;

bool isExistingFile(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    const std::filesystem::path native(std::u8string(path.begin(), path.end()));
    return std::filesystem::is_regular_file(native, error);
}

// The key as an SQL literal; the text is wiped once the statement has taken it.
void applyKey(sqlite3* db, const std::string& passphrase)
{
    std::string sql = "PRAGMA key='";
    for (char c : passphrase) {
        sql += c;
        if (c == '\'')
            sql += '\'';
    }
    sql += '\'';
    try {
        execute(db, sql);
    } catch (...) {
        crypto::wipe(sql.data(), sql.size());
        throw;
    }
    crypto::wipe(sql.data(), sql.size());
}

// A column value as text, the way the data layer converts a field to a string.
std::string columnText(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.15g", sqlite3_column_double(stmt, column));
        std::string text = buffer;
        for (char& c : text)
            if (c == '.')
                c = ',';  // the run's decimal separator
        return text;
    }
    default: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                    : std::string();
    }
    }
}

}  // namespace

void Database::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Database::Database(std::string passphrase) : passphrase_(std::move(passphrase)) {}

Database::~Database()
{
    disconnect();
    crypto::wipe(passphrase_.data(), passphrase_.size());
}

void Database::connect(const std::string& dbOption, const std::string& defaultDatabasePath)
{
    disconnect();
    path_ = isExistingFile(dbOption) ? dbOption : defaultDatabasePath;
    open();
}

void Database::reconnect()
{
    disconnect();
    open();
}

void Database::disconnect() { handle_.reset(); }

void Database::release() { disconnect(); }

void Database::open()
{
    sqlite3_hard_heap_limit64(kEngineHeapLimit);
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, cipherVfsName());
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (rc != SQLITE_OK)
        throw ESQLiteNativeException(engineErrorMessage(db.get()));
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    execute(db.get(), "PRAGMA cipher='sqlcipher'");
    execute(db.get(), "PRAGMA legacy=4");
    applyKey(db.get(), passphrase_);
    // A new file needs the cipher's room at the end of every page before its first write.
    int reserve = kCipherReserveBytes;
    sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    for (const char* pragma : kBeforeFirstRead)
        execute(db.get(), pragma);
    for (const char* pragma : kConnectPragmas)
        execute(db.get(), pragma);
    sealKey(db.get());
    handle_ = std::move(db);
}

std::string Database::lookupBudgetYear(const std::string& budgetId)
{
    if (!connected() || budgetId.empty())
        return {};
    Statement statement(handle(), "SELECT tahun_anggaran FROM anggaran WHERE id_anggaran=?");
    statement.bindText(1, budgetId);
    if (!statement.step())
        return {};
    return columnText(statement.get(), 0);
}

std::string passphraseOf(const std::string& keySetting)
{
    return keySetting.empty() ? std::string(kBuiltInPassphrase) : keySetting;
}

std::string engineErrorMessage(sqlite3* db)
{
    if (db && sqlite3_errcode(db) == SQLITE_NOMEM)
        return engineErrorMessageText("out of memory: the query exceeded the " +
                                      std::to_string(kEngineHeapLimit >> 20) +
                                      " MiB the program allows the database engine");
    return engineErrorMessageText(db ? sqlite3_errmsg(db) : "out of memory");
}

std::string engineErrorMessageText(const std::string& engineText)
{
    return "[FireDAC][Phys][SQLite] ERROR: " + engineText;
}

}  // namespace pt::data
