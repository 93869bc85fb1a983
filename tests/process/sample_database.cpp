/*
 * Opens or creates the database at `path` through the program's own data::Database, keyed from
 * TEVOL_DB_PASSWORD in this process (empty text when unset), then runs the script; a failing
 * statement throws with SQLite's message.
 */
#include "process/sample_database.h"

#include "base/errors.h"
#include "data/database.h"

#include <sqlite3.h>

#include <cstdlib>

namespace pt::testing {

void writeSampleDatabase(const std::string& path, const std::string& sql)
{
    const char* keySetting = std::getenv("TEVOL_DB_PASSWORD");
    data::Database database(data::passphraseOf(keySetting ? keySetting : ""));
    database.connect(path, path);
    char* error = nullptr;
    if (sqlite3_exec(database.handle(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw Exception("Cannot fill the sample database: " + text);
    }
}

}  // namespace pt::testing
