// The cost of opening the encrypted budget database and of reading its rows: connect
// time against the bare key derivation it contains, rows fetched per second by a
// report query on a generated seven-column budget listing (with --rows 1000000 it
// shows that a million rows stay within a query's row budget), and the parameter
// scan of a query text with tens of thousands of names.

#include "data/cipher_vfs.h"
#include "data/database.h"
#include "data/page_cipher.h"
#include "data/report_query.h"
#include "data/sql_parameters.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string kKey = "bench-key";

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Returns the middle value of the sorted times, or the upper of the two middle values when runs is
// even. runs must be at least 1.
double medianSeconds(int runs, const std::function<void()>& body)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        body();
        times.push_back(seconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Any SQL failure prints the statement and ends the process immediately, leaving the temporary
// folder in place.
void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
        std::exit(1);
    }
}

// A budget database with `rows` items, written through the cipher.
void generate(const std::string& path, int rows)
{
    sqlite3* db = nullptr;
    // Opening through the cipher VFS by name makes every page written below pass through the
    // cipher.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, pt::data::cipherVfsName());
    exec(db, ("PRAGMA key='" + kKey + "'").c_str());
    int reserve = 80;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    exec(db, "PRAGMA locking_mode=EXCLUSIVE");
    // With locking_mode EXCLUSIVE set before the switch to WAL, SQLite keeps the WAL index in heap
    // memory instead of a shared-memory file.
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "CREATE TABLE anggaran (id_anggaran TEXT, tahun_anggaran INTEGER)");
    exec(db, "INSERT INTO anggaran VALUES ('B17', 2025)");
    exec(db,
         "CREATE TABLE belanja (id INTEGER PRIMARY KEY, id_anggaran TEXT, kode VARCHAR(20), "
         "uraian TEXT, pagu REAL, tanggal DATE, satuan TEXT)");
    // All inserts share one transaction, so the write is committed once rather than once per row.
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO belanja VALUES (?, 'B17', ?, ?, ?, '2025-03-01', 'paket')", -1,
                       &insert, nullptr);
    for (int i = 1; i <= rows; ++i) {
        const std::string code = "5.1." + std::to_string(i % 97) + "." + std::to_string(i);
        const std::string text = "Belanja barang dan jasa nomor " + std::to_string(i);
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_text(insert, 2, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, text.c_str(), -1, SQLITE_TRANSIENT);
        // Stored in the pagu column, which is column 4 counting from id at 0. That is the column
        // the report query sums.
        sqlite3_bind_double(insert, 4, i * 1250.5);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv)
{
    int rows = 100000;
    // Only "--rows N" is recognised. A non-numeric N parses as 0 and is raised to 1.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--rows")
            rows = std::max(1, std::atoi(argv[i + 1]));

    // The folder is wiped before the run and again at the end, so a rerun never opens an older
    // database.
    const fs::path folder = fs::temp_directory_path() / "pt-bench-data";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "tevol.db").string();
    const std::string queryFile = (folder / "q1.sql").string();
    std::ofstream(queryFile) << "SELECT * FROM belanja WHERE id_anggaran = :id ORDER BY id";

    const auto generateStart = Clock::now();
    generate(path, rows);
    std::printf("generated %d rows, %.1f MiB, in %.2f s\n", rows,
                static_cast<double>(fs::file_size(path)) / (1 << 20), seconds(Clock::now() - generateStart));

    const pt::data::Salt salt = pt::data::randomSalt();
    // Times a key derivation alone, with a fresh random salt. Each connect also derives a key, so
    // connect minus derivation is the remaining cost of opening.
    const double derivation = medianSeconds(5, [&] { pt::data::PageKeys keys(kKey, salt); });
    const double connect = medianSeconds(5, [&] {
        pt::data::Database database(kKey);
        database.connect(path, "");
    });
    std::printf("key derivation (PBKDF2-HMAC-SHA512 x %d): %.1f ms\n", pt::data::kKdfIterations,
                derivation * 1e3);
    std::printf("connect (open, key, settings, schema): %.1f ms = derivation + %.1f ms\n", connect * 1e3,
                (connect - derivation) * 1e3);

    pt::data::Database database(kKey);
    database.connect(path, "");
    std::size_t fetched = 0;
    double checksum = 0;
    // fetched is reset inside each run, so it holds the last run's count. checksum is not reset,
    // so it adds up the pagu column once per run, three times in all.
    const double fetch = medianSeconds(3, [&] {
        pt::data::ReportQuery query(database);
        query.load(queryFile);
        query.bind({"B17", "", "", "", "", ""});
        query.open();
        fetched = 0;
        for (query.first(); !query.eof(); query.next()) {
            checksum += query.value(4).get<double>();
            ++fetched;
        }
    });
    std::printf("report query: %zu rows in %.1f ms = %.0f rows/s (checksum %.1f)\n", fetched, fetch * 1e3,
                static_cast<double>(fetched) / fetch, checksum);

    // Distinct names, each used again in another letter case.
    std::string text = "SELECT 1 WHERE 0";
    constexpr int kNames = 40000;
    for (int i = 0; i < kNames; ++i)
        text += " OR a=:name" + std::to_string(i) + " OR b=:NAME" + std::to_string(i);
    std::size_t found = 0;
    const double scan = medianSeconds(3, [&] { found = pt::data::scanParameters(text).names.size(); });
    std::printf("parameter scan: %zu names in %.1f KiB of text in %.1f ms\n", found,
                static_cast<double>(text.size()) / 1024, scan * 1e3);
    fs::remove_all(folder);
    // Exits with 0 only when the last fetch returned every generated row.
    return fetched == static_cast<std::size_t>(rows) ? 0 : 1;
}
