#include "data/read_only_guard.h"

#include "base/errors.h"
#include "data/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace pt::data {
namespace {

// Pragmas that report a value when given none; with a value they set it.
constexpr std::string_view kReportingPragmas[] = {
    "analysis_limit",
    "application_id",
    "auto_vacuum",
    "automatic_index",
    "busy_timeout",
    "cache_size",
    "cache_spill",
    "cell_size_check",
    "checkpoint_fullfsync",
    "collation_list",
    "compile_options",
    "count_changes",
    "data_version",
    "database_list",
    "default_cache_size",
    "defer_foreign_keys",
    "empty_result_callbacks",
    "encoding",
    "foreign_keys",
    "freelist_count",
    "full_column_names",
    "fullfsync",
    "function_list",
    "hard_heap_limit",
    "ignore_check_constraints",
    "journal_mode",
    "journal_size_limit",
    "legacy_alter_table",
    "locking_mode",
    "max_page_count",
    "mmap_size",
    "module_list",
    "page_count",
    "page_size",
    "pragma_list",
    "query_only",
    "read_uncommitted",
    "recursive_triggers",
    "reverse_unordered_selects",
    "schema_version",
    "secure_delete",
    "short_column_names",
    "soft_heap_limit",
    "synchronous",
    "temp_store",
    "threads",
    "trusted_schema",
    "user_version",
};

// Pragmas whose argument names what to report on (a table, an index, a row limit).
constexpr std::string_view kInspectingPragmas[] = {
    "foreign_key_check", "foreign_key_list", "index_info", "index_list", "index_xinfo",
    "integrity_check",   "quick_check",      "table_info", "table_list", "table_xinfo",
};

// Functions that reach past the rows: a library address and a swapped tokenizer
// pointer, a shared library loaded into the process, and a full-text index merge.
constexpr std::string_view kRefusedFunctions[] = {"fts3_tokenizer", "load_extension", "optimize"};

bool listed(const auto& names, const char* name)
{
    if (!name)
        return false;
    return std::any_of(std::begin(names), std::end(names), [name](std::string_view listedName) {
        return listedName.size() == std::char_traits<char>::length(name) &&
               sqlite3_strnicmp(listedName.data(), name, static_cast<int>(listedName.size())) == 0;
    });
}

bool reportsOnly(const char* pragma, const char* argument)
{
    return listed(kInspectingPragmas, pragma) || (!argument && listed(kReportingPragmas, pragma));
}

// Allows what reading is made of; everything else is denied, so an action code the
// engine adds later is refused rather than let through. While the statement is
// prepared, a virtual table that connects compiles its own write statements and
// records itself in the schema of this connection; those are allowed then, because
// nothing runs them unless the statement writes, and requireReadOnly() refuses that
// before the first step.
int allowReadingOnly(void* phase, int action, const char* first, const char* second, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_FUNCTION: return listed(kRefusedFunctions, second) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_PRAGMA: return reportsOnly(first, second) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return *static_cast<ReadOnlyGuard::Phase*>(phase) == ReadOnlyGuard::Phase::Preparing ? SQLITE_OK
                                                                                             : SQLITE_DENY;
    default: return SQLITE_DENY;
    }
}

}  // namespace

ReadOnlyGuard::ReadOnlyGuard(sqlite3* db) : db_(db)
{
    sqlite3_set_authorizer(db_, allowReadingOnly, &phase_);
}

ReadOnlyGuard::~ReadOnlyGuard() { sqlite3_set_authorizer(db_, nullptr, nullptr); }

void ReadOnlyGuard::requireReadOnly(sqlite3_stmt* stmt)
{
    if (stmt && !sqlite3_stmt_readonly(stmt))
        throw ESQLiteNativeException(engineErrorMessageText("not authorized"));
    phase_ = Phase::Reading;
}

}  // namespace pt::data
