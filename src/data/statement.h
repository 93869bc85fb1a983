#pragma once
// One prepared engine statement, finalized when it goes out of scope.

#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace pt::data {

class Statement {
public:
    // Prepares `sql` on `db`; throws ESQLiteNativeException when the engine rejects it.
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    int parameterCount() const;
    void bindText(int position, const std::string& value);

    // Steps once: true with a row ready, false when done. Throws on engine errors.
    bool step();

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;  // owned; finalized by the destructor
};

// Runs a statement that needs no parameters, reading past any rows it returns.
void execute(sqlite3* db, std::string_view sql);

}  // namespace pt::data
