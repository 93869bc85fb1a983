/*
 * Wraps the SQLite steps of preparing, binding, stepping and finalizing, turning any result other
 * than success into ESQLiteNativeException with the connection's message.
 */
#include "data/statement.h"

#include "base/errors.h"
#include "data/database.h"

#include <sqlite3.h>

namespace pt::data {

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db)
{
    // Passing the byte length lets `sql` be a view without a terminating null; text with no
    // statement in it leaves stmt_ null, which step() treats as done.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        throw ESQLiteNativeException(engineErrorMessage(db));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

int Statement::parameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

void Statement::bindText(int position, const std::string& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so `value` need not outlive the call.
    if (sqlite3_bind_text(stmt_, position, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        throw ESQLiteNativeException(engineErrorMessage(db_));
}

bool Statement::step()
{
    if (!stmt_)  // text without a statement (only blanks or comments)
        return false;
    switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW: return true;
    case SQLITE_DONE: return false;
    default: throw ESQLiteNativeException(engineErrorMessage(db_));
    }
}

void execute(sqlite3* db, std::string_view sql)
{
    Statement statement(db, sql);
    while (statement.step()) {}
}

}  // namespace pt::data
