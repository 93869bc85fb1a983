#pragma once
// Budget databases for runs of the program, written through our own encrypted
// connection, keyed as the program keys them (TEVOL_DB_PASSWORD or the built-in key).

#include <string>

namespace pt::testing {

// Creates (or extends) the database at `path` and runs `sql`, a script of statements.
// Throws pt::Exception when the file cannot be made or a statement fails.
void writeSampleDatabase(const std::string& path, const std::string& sql);

}  // namespace pt::testing
