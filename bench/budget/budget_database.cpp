// bench_budget_database <database> <rows>: writes the budget database of the benchmark
// report, encrypted the way the program reads it. Its content depends on <rows> alone
// (a fixed seed), so every run of every size reports on the same kind of data: budget
// line items of 3 to 9 Indonesian words grouped under account codes, with volumes,
// units and unit prices.

#include "base/errors.h"
#include "data/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace {

// Budget id written into every generated line item. It matches the 2025 row that kSchema puts into
// anggaran, while the rows copied at the end of main use the other budget's id.
constexpr const char* kBudgetId = "RKA-2025-01";

// Vocabulary for Draw::words. Its 64 entries are indexed by below(64). Every entry begins with a
// lowercase ASCII letter, which the capitalising step in words depends on.
constexpr std::array<std::string_view, 64> kWords = {
    "pengadaan",    "pemeliharaan", "jasa",         "alat",         "tulis",      "kantor",   "bahan",
    "cetak",        "makanan",      "minuman",      "rapat",        "perjalanan", "dinas",    "dalam",
    "daerah",       "sewa",         "gedung",       "pertemuan",    "komputer",   "laptop",   "meubelair",
    "sekolah",      "kendaraan",    "operasional",  "listrik",      "air",        "telepon",  "internet",
    "pelatihan",    "guru",         "tenaga",       "kependidikan", "narasumber", "kegiatan", "penyusunan",
    "laporan",      "keuangan",     "perlengkapan", "kebersihan",   "bangunan",   "ruang",    "kelas",
    "perpustakaan", "buku",         "pelajaran",    "seragam",      "siswa",      "konsumsi", "peserta",
    "lomba",        "tingkat",      "kabupaten",    "provinsi",     "semester",   "ganjil",   "genap",
    "tahunan",      "bulanan",      "penggandaan",  "dokumen",      "honorarium", "panitia",  "pengawas",
    "ujian",
};

// Units for the satuan column. Each item picks one uniformly with below(16).
constexpr std::array<std::string_view, 16> kUnits = {
    "Paket",  "Orang/Bulan", "Orang/Hari", "Orang/Jam", "Unit",  "Set",   "Eksemplar", "Kotak",
    "Lembar", "Rim",         "Buah",       "Kali",      "Bulan", "Tahun", "Liter",     "Stel",
};

// Raw 64-bit draws only: the standard fixes mt19937_64's sequence but not the
// distributions', and the data must be the same with every standard library.
class Draw {
public:
    // The whole database is a function of this seed and of the order of draw calls. Moving, adding
    // or removing any draw in writeLineItems changes every value drawn after it.
    explicit Draw(std::uint64_t seed) : engine_(seed) {}
    // Reduces one raw 64-bit draw modulo n, giving 0 to n-1, so n must be at least 1.
    std::uint64_t below(std::uint64_t n) { return engine_() % n; }
    // Inclusive at both ends: between(2, 5) is 2 + below(4), so 2, 3, 4 or 5.
    std::uint64_t between(std::uint64_t low, std::uint64_t high) { return low + below(high - low + 1); }

    // `count` words, the first capitalised, as a budget line reads.
    std::string words(std::uint64_t count)
    {
        std::string text;
        for (std::uint64_t i = 0; i < count; ++i) {
            // Puts a space before every word but the first, so there is no leading or trailing
            // space. A count of 0 gives an empty string.
            if (i)
                text += ' ';
            std::string word(kWords[below(kWords.size())]);
            // Capitalises by ASCII offset, so "sewa" becomes "Sewa". This is correct only for a
            // lowercase first letter, which every word in kWords has.
            if (i == 0)
                word[0] = static_cast<char>(word[0] - 'a' + 'A');
            text += word;
        }
        return text;
    }

private:
    std::mt19937_64 engine_;
};

// Runs one or more SQL statements through sqlite3_exec. On failure it throws with the SQL text in
// front of the engine's message, so the catch in main shows which statement failed.
void execute(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied into a std::string before sqlite3_free releases the engine's
        // buffer.
        const std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw pt::Exception(std::string(sql) + ": " + text);
    }
}

// Owns one prepared statement until destruction. Copying is deleted so the handle is finalized
// exactly once. The binders return *this, so a whole row is bound in one chain and ended with
// run().
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            throw pt::Exception(pt::data::engineErrorMessage(db));
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& text(int index, const std::string& value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary argument such as the result
        // of draw.words(...) may be destroyed as soon as the call returns.
        sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& integer(int index, std::int64_t value)
    {
        sqlite3_bind_int64(statement_, index, value);
        return *this;
    }
    void run()
    {
        // Each insert must finish in a single step, or the engine's message is thrown. The reset
        // afterwards lets the same statement be bound and run again for the next row.
        if (sqlite3_step(statement_) != SQLITE_DONE)
            throw pt::Exception(pt::data::engineErrorMessage(db_));
        sqlite3_reset(statement_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Schema and fixed header rows, executed as several statements in one execute call. Both budget
// ids are created here, so the rows copied into the other year later in main have a budget to
// belong to.
constexpr const char* kSchema = R"SQL(
CREATE TABLE skpd (id_skpd TEXT PRIMARY KEY, nama_skpd TEXT, alamat TEXT);
CREATE TABLE anggaran (id_anggaran TEXT PRIMARY KEY, tahun_anggaran INTEGER, id_skpd TEXT);
CREATE TABLE pejabat (id_skpd TEXT, nama TEXT, nip TEXT, jabatan TEXT);
CREATE TABLE rekening (kode_rekening TEXT PRIMARY KEY, nama_rekening TEXT);
CREATE TABLE rincian (id_rincian INTEGER PRIMARY KEY, id_anggaran TEXT, kode_rekening TEXT,
                      kode_komponen TEXT, uraian TEXT, volume INTEGER, satuan TEXT, harga INTEGER);
INSERT INTO skpd VALUES ('1.01.01', 'Dinas Pendidikan dan Kebudayaan', 'Jl. Pemuda No. 12, Semarang');
INSERT INTO anggaran VALUES ('RKA-2025-01', 2025, '1.01.01'), ('RKA-2024-01', 2024, '1.01.01');
INSERT INTO pejabat VALUES ('1.01.01', 'Dr. Siti Rahayu, M.Pd.', '19700817 199503 2 004', 'Kepala Dinas');
)SQL";

// The line items in report order: accounts of 1 to 40 items each, ascending codes.
void writeLineItems(sqlite3* db, std::int64_t rows)
{
    // A fixed seed: the same rows argument always produces the same accounts, words, volumes,
    // units and prices.
    Draw draw(20250101);
    Statement account(db, "INSERT INTO rekening VALUES (?, ?)");
    Statement item(db, "INSERT INTO rincian VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    std::int64_t written = 0;
    // Opens account after account until exactly rows items have been written. A single account may
    // satisfy a small rows value.
    for (int accountNumber = 1; written < rows; ++accountNumber) {
        char code[32];
        // accountNumber 1 gives "5.1.01.01.01.0001", and 1234 gives "5.1.01.02.03.1234": every
        // digit group is shifted up by one, and the last group is the number modulo 10000.
        std::snprintf(code, sizeof code, "5.%d.%02d.%02d.%02d.%04d", 1 + accountNumber / 100000,
                      1 + accountNumber / 10000 % 10, 1 + accountNumber / 1000 % 10,
                      1 + accountNumber / 100 % 10, accountNumber % 10000);
        // The account name is drawn before the item count, for example "Belanja Sewa gedung".
        account.text(1, code).text(2, "Belanja " + draw.words(draw.between(2, 5))).run();
        // The count is clipped so the total lands exactly on rows. With rows 50 and 40 already
        // written, a draw of 30 yields only 10 items.
        const std::int64_t items = std::min<std::int64_t>(rows - written, draw.between(1, 40));
        for (std::int64_t i = 0; i < items; ++i) {
            // Incremented before use, so id_rincian runs 1, 2, … rows without gaps. The copy in
            // main selects id_rincian <= 10 on the strength of this.
            ++written;
            char component[32];
            // Account code plus a three-digit item index that restarts at 001 in each account, for
            // example "5.1.01.01.01.0001.003".
            std::snprintf(component, sizeof component, "%s.%03lld", code, static_cast<long long>(i + 1));
            // Prices from a hundred rupiah to nearly ten million, rounded as budgets are.
            const std::int64_t magnitude = static_cast<std::int64_t>(draw.between(2, 5));
            // A price of 1 to 99 scaled by 10 to the power magnitude. For example, 37 with
            // magnitude 3 gives 37000. The full range is 100 to 9,900,000, well inside int64.
            std::int64_t price = static_cast<std::int64_t>(draw.between(1, 99));
            for (std::int64_t m = 0; m < magnitude; ++m)
                price *= 10;
            // Since C++17, each chained call's object expression is sequenced before its
            // arguments. The draws therefore run left to right (description words, then volume,
            // then unit) on every conforming compiler.
            item.integer(1, written)
                .text(2, kBudgetId)
                .text(3, code)
                .text(4, component)
                .text(5, draw.words(draw.between(3, 9)))
                .integer(6, static_cast<std::int64_t>(draw.between(1, 250)))
                .text(7, std::string(kUnits[draw.below(kUnits.size())]))
                .integer(8, price)
                .run();
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // A non-numeric count parses as 0 and is rejected along with negative values, exiting with
    // status 2.
    if (argc != 3 || std::atoll(argv[2]) < 1) {
        std::fprintf(stderr, "usage: %s <database> <rows>\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const std::int64_t rows = std::atoll(argv[2]);
    const auto start = std::chrono::steady_clock::now();
    try {
        // Removes the old database together with its write-ahead and shared-memory files, so no
        // stale journal meets the new file. A file that does not exist is simply skipped.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path + suffix);
        const char* keySetting = std::getenv("TEVOL_DB_PASSWORD");
        pt::data::Database database(pt::data::passphraseOf(keySetting ? keySetting : ""));
        database.connect(path, path);
        sqlite3* db = database.handle();
        // Schema, items, the copied rows and the index share one transaction. A throw before
        // COMMIT leaves nothing committed, and main returns 1.
        execute(db, "BEGIN");
        execute(db, kSchema);
        writeLineItems(db, rows);
        // One budget of another year, so the report's filter has something to leave out.
        execute(
            db,
            "INSERT INTO rincian (id_anggaran, kode_rekening, kode_komponen, uraian, volume, satuan, harga) "
            "SELECT 'RKA-2024-01', kode_rekening, kode_komponen, uraian, volume, satuan, harga "
            "FROM rincian WHERE id_rincian <= 10");
        // Built after the bulk insert. Its key serves a lookup by budget id that returns rows
        // ordered by account code and then row id.
        execute(db, "CREATE INDEX rincian_urutan ON rincian (id_anggaran, kode_rekening, id_rincian)");
        execute(db, "COMMIT");
        // Folds any write-ahead log into the main file and truncates the log, so the file size
        // printed below counts all the data.
        execute(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const pt::Exception& error) {
        std::fprintf(stderr, "%s\n", error.line().c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Divides by 1 << 20 to report the size in MiB.
    std::printf("%lld rows, %.1f MiB, %.2f s\n", static_cast<long long>(rows),
                static_cast<double>(std::filesystem::file_size(path)) / (1 << 20), seconds);
    return 0;
}
