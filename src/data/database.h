#pragma once
// The one connection to the budget database: an SQLCipher-4 file opened through the
// cipher VFS, keyed by the passphrase the run chose.

#include <memory>
#include <string>

struct sqlite3;

namespace pt::data {

class Database {
public:
    // Holds the passphrase; opens nothing.
    explicit Database(std::string passphrase);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Chooses the file (`dbOption` when it names an existing file, links followed,
    // else `defaultDatabasePath`) and connects. While another connection has the file
    // open, waits up to 10 s for it to let go. Throws pt::Exception on failure, with
    // ESQLiteNativeException for engine errors ("database is locked" when the wait ran
    // out); the connection is then unconnected.
    void connect(const std::string& dbOption, const std::string& defaultDatabasePath);

    // Connects again to the file the last connect() chose (the automatic connect of a
    // query opened without a connection).
    void reconnect();

    // Gives the file back to the application once the report's rows are in memory:
    // closes the connection as the end of the run would (a WAL is taken into the file
    // and removed) and ends the exclusive lock. Nothing reads the file afterwards.
    void release();

    bool connected() const { return handle_ != nullptr; }

    // The year of budget `budgetId` as text; empty when unconnected, when `budgetId` is
    // empty, when no row matches or when the year is NULL.
    std::string lookupBudgetYear(const std::string& budgetId);

    const std::string& databasePath() const { return path_; }

    // The open engine connection, for the queries that run on it; null when unconnected.
    sqlite3* handle() const { return handle_.get(); }

private:
    void open();
    void disconnect();

    struct Closer {
        void operator()(sqlite3* db) const;
    };

    std::string passphrase_;
    std::string path_;
    std::unique_ptr<sqlite3, Closer> handle_;
};

// The database passphrase: the run's key setting when not empty, else the value every
// existing budget database was created with.
std::string passphraseOf(const std::string& keySetting);

// The error line text of an engine failure on `db`; running out of the engine's memory
// says that the query went beyond the program's limit.
std::string engineErrorMessage(sqlite3* db);
// The same for an engine error text of our own.
std::string engineErrorMessageText(const std::string& engineText);

}  // namespace pt::data
