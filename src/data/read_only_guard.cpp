#include "data/read_only_guard.h"

#include "base/errors.h"
#include "data/database.h"

#include <sqlite3.h>

namespace pt::data {
namespace {

// Allows only what a SELECT is made of; everything else is denied, so an action code
// the engine adds later is refused rather than let through.
int allowReadingOnly(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    default: return SQLITE_DENY;
    }
}

}  // namespace

ReadOnlyGuard::ReadOnlyGuard(sqlite3* db) : db_(db)
{
    sqlite3_set_authorizer(db_, allowReadingOnly, nullptr);
}

ReadOnlyGuard::~ReadOnlyGuard() { sqlite3_set_authorizer(db_, nullptr, nullptr); }

void ReadOnlyGuard::requireReadOnly(sqlite3_stmt* stmt) const
{
    if (stmt && !sqlite3_stmt_readonly(stmt))
        throw ESQLiteNativeException(engineErrorMessageText("not authorized"));
}

}  // namespace pt::data
