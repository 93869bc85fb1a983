#pragma once
// A report query only reads. While a guard lives, the connection runs nothing but
// reading statements, so a query file can neither change the application's data nor
// the connection's settings or key. Reads of every kind pass: views, recursive queries,
// functions, table-valued functions (json_each, pragma_table_info), full-text and
// R*Tree searches, and pragmas that only report a value. Refused ("not authorized"):
// any statement the engine says may write, schema and transaction statements, ATTACH,
// DETACH, VACUUM, a pragma that sets or does something, load_extension(),
// fts3_tokenizer() and the full-text optimize() merge.

struct sqlite3;
struct sqlite3_stmt;

namespace pt::data {

class ReadOnlyGuard {
public:
    // From here on, statements prepared on `db` are checked; call requireReadOnly() on
    // the statement before its first step.
    explicit ReadOnlyGuard(sqlite3* db);
    ~ReadOnlyGuard();
    ReadOnlyGuard(const ReadOnlyGuard&) = delete;
    ReadOnlyGuard& operator=(const ReadOnlyGuard&) = delete;

    // Throws ESQLiteNativeException when the engine says `stmt` may write. From then on
    // the connection reads only: whatever the statement runs inside (a virtual table's
    // own statements, a pragma function's pragma) is held to reading too.
    void requireReadOnly(sqlite3_stmt* stmt);

    enum class Phase { Preparing, Reading };

private:
    sqlite3* db_;
    Phase phase_ = Phase::Preparing;
};

}  // namespace pt::data
