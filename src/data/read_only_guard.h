#pragma once
// A report query only reads. While a guard lives, the connection compiles nothing but
// reading statements: any write, schema change, transaction statement, PRAGMA, ATTACH
// or DETACH is refused while it is prepared ("not authorized"), so a query file can
// neither change the application's data nor the connection's settings or key.

struct sqlite3;
struct sqlite3_stmt;

namespace pt::data {

class ReadOnlyGuard {
public:
    explicit ReadOnlyGuard(sqlite3* db);
    ~ReadOnlyGuard();
    ReadOnlyGuard(const ReadOnlyGuard&) = delete;
    ReadOnlyGuard& operator=(const ReadOnlyGuard&) = delete;

    // The second line of defence after the authorizer: throws ESQLiteNativeException
    // when the engine says `stmt` may write.
    void requireReadOnly(sqlite3_stmt* stmt) const;

private:
    sqlite3* db_;
};

}  // namespace pt::data
