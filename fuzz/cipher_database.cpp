// A database image read through the cipher VFS with the right key. The input is a
// plaintext SQLite image; the target encrypts it page by page as SQLCipher 4 does,
// writes the file, and lets a keyed connection read it: the schema, every table's rows
// through the data layer's value conversion, a quick check of all pages, and a write
// that is rolled back (the journal path). The first input byte may damage the file
// after encryption (a flipped byte in one page, or a cut inside a page).
//
// Deriving the keys takes a quarter second (far more under the sanitizers), so one
// connection serves every input: the target stamps a fresh change counter and schema
// cookie into page 1 so the connection drops its cache and schema, and keeps the file
// in rollback-journal mode.

#include "data/cipher_vfs.h"
#include "data/column_values.h"
#include "data/page_cipher.h"
#include "data/statement.h"
#include "base/errors.h"
#include "fuzz_input.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace pt::data;

constexpr std::size_t kMaxPages = 16;
constexpr int kMaxRows = 2000;
constexpr char kPassphrase[] = "fuzz passphrase";

void storeBigEndian32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

class EncryptedFile {
public:
    EncryptedFile()
        : folder_(fs::temp_directory_path() / ("printtevol-fuzz-" + std::to_string(std::random_device{}()))),
          keys_(kPassphrase, Salt{0x70, 0x74, 0x66, 0x75, 0x7a, 0x7a})
    {
        fs::create_directories(folder_);
        path_ = (folder_ / "fuzz.db").string();
        write(std::vector<std::uint8_t>(kPageSize), {});
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE, cipherVfsName()) != SQLITE_OK)
            std::abort();
        db_.reset(raw);
        execute(raw, "PRAGMA cipher='sqlcipher'");
        execute(raw, "PRAGMA legacy=4");
        execute(raw, std::string("PRAGMA key='") + kPassphrase + "'");
    }
    ~EncryptedFile()
    {
        db_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    sqlite3* db() const { return db_.get(); }

    // Encrypts `plain` (whole pages) and writes it, then applies the damage.
    void write(std::vector<std::uint8_t> plain, std::uint8_t damage)
    {
        const std::size_t pages = plain.size() / kPageSize;
        std::vector<std::uint8_t> file(plain.size());
        for (std::size_t i = 0; i < pages; ++i)
            keys_.encrypt(static_cast<std::uint32_t>(i + 1), {plain.data() + i * kPageSize, kPageSize},
                          {file.data() + i * kPageSize, kPageSize});
        const std::size_t page = (damage >> 2) % pages;
        switch (damage & 3) {
        case 1: file[page * kPageSize + damage * 16 % kPageSize] ^= 0x01; break;
        case 2: file.resize(page * kPageSize + damage * 16 % kPageSize); break;
        default: break;
        }
        std::ofstream(path_, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        std::error_code ignored;
        fs::remove(path_ + "-journal", ignored);
    }

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    fs::path folder_;
    std::string path_;
    PageKeys keys_;
    std::unique_ptr<sqlite3, Closer> db_;
};

std::string quotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

void readTable(sqlite3* db, const std::string& table)
{
    Statement select(db, "SELECT * FROM " + quotedName(table));
    sqlite3_stmt* stmt = select.get();
    const int columns = sqlite3_column_count(stmt);
    for (int row = 0; row < kMaxRows && select.step(); ++row) {
        for (int c = 0; c < columns; ++c) {
            const char* declared = sqlite3_column_decltype(stmt, c);
            const auto type = declared ? fieldTypeOfDeclaration(declared)
                                       : fieldTypeOfStorage(sqlite3_column_type(stmt, c));
            columnValue(stmt, c, type);
        }
    }
}

void readEverything(sqlite3* db)
{
    std::vector<std::string> tables;
    {
        Statement schema(db, "SELECT name FROM sqlite_master WHERE type='table' LIMIT 8");
        while (schema.step())
            if (const auto* name = sqlite3_column_text(schema.get(), 0))
                tables.emplace_back(reinterpret_cast<const char*>(name));
    }
    for (const auto& table : tables) {
        try {
            readTable(db, table);
        } catch (const pt::Exception&) {
        }
    }
    execute(db, "PRAGMA quick_check");
}

void writeAndRollBack(sqlite3* db)
{
    try {
        execute(db, "BEGIN");
        execute(db, "CREATE TABLE fuzz_scratch(a INTEGER PRIMARY KEY, b TEXT)");
        execute(db, "INSERT INTO fuzz_scratch(b) SELECT hex(zeroblob(3000)) FROM (SELECT 1 UNION SELECT 2)");
    } catch (const pt::Exception&) {
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

EncryptedFile& encryptedFile()
{
    static EncryptedFile file;
    return file;
}

}  // namespace

// Both key derivations happen here, before libFuzzer starts timing inputs: the target's
// own and the connection's, on its first read.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sqlite3_exec(encryptedFile().db(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EncryptedFile& file = encryptedFile();
    static std::uint32_t generation = 0;

    pt::fuzz::FuzzInput input(data, size);
    const std::uint8_t damage = input.byte();
    const std::string_view image = input.take(kMaxPages * kPageSize);
    const std::size_t pages = std::max<std::size_t>(1, (image.size() + kPageSize - 1) / kPageSize);
    std::vector<std::uint8_t> plain(pages * kPageSize);
    std::copy(image.begin(), image.end(), plain.begin());

    // Page 1: 4096-byte pages, rollback journal, and a new change counter and schema
    // cookie so that the open connection reads everything again.
    plain[16] = 0x10;
    plain[17] = 0x00;
    plain[18] = plain[19] = 1;
    ++generation;
    storeBigEndian32(&plain[24], generation);
    storeBigEndian32(&plain[40], generation);
    storeBigEndian32(&plain[92], generation);
    file.write(std::move(plain), damage);

    try {
        readEverything(file.db());
    } catch (const pt::Exception&) {
    }
    writeAndRollBack(file.db());
    return 0;
}
