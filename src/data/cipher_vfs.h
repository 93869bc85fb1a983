#pragma once
// A VFS shim over the default SQLite VFS that reads and writes SQLCipher-4 files. A
// connection opened through it takes "PRAGMA cipher='sqlcipher'", "PRAGMA legacy=4" and
// "PRAGMA key='...'" before its first read; from then on every page of the database, of
// its rollback journal and of its WAL is encrypted on disk. Without a key the shim
// passes everything through unchanged.

struct sqlite3;

namespace pt::data {

// Registers the shim once per process (not as the default VFS) and returns its name.
const char* cipherVfsName();

// Fixes the key of the connection's database file: a later "PRAGMA key" or "PRAGMA
// rekey" fails. False when the main file does not go through the shim.
bool sealKey(sqlite3* db);

// How many times the connection's database file derived its keys from the passphrase.
// -1 when the connection's main file does not go through the shim.
int keyDerivationCount(sqlite3* db);

}  // namespace pt::data
