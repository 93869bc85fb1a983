#include "data/report_query.h"

#include "base/encoding.h"
#include "base/errors.h"
#include "base/whole_file.h"
#include "data/column_values.h"
#include "data/database.h"
#include "data/read_only_guard.h"
#include "data/statement.h"

#include <sqlite3.h>

#include <cstdint>

namespace pt::data {
namespace {

constexpr int kAnsiCodePage = 1252;

// Query files are a few kilobytes; the bound only stops what is no query file at all.
constexpr std::uintmax_t kMaxQueryFileBytes = std::uintmax_t{16} << 20;

// What the rows of one query may occupy once packed: a million-row listing of seven
// columns takes a small part of it, so only a runaway query (a recursive one without an
// end) reaches it, and that one ends as the query's open error instead of exhausting
// the machine.
constexpr std::size_t kMaxStoredRowBytes = std::size_t{768} << 20;

// Field types from the declared column types; an undeclared column takes the type of
// its first value that is not NULL.
std::vector<engine::FieldInfo> fieldsOf(sqlite3_stmt* stmt)
{
    std::vector<engine::FieldInfo> fields;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const char* declared = sqlite3_column_decltype(stmt, i);
        const char* name = sqlite3_column_name(stmt, i);
        if (!name)
            throw ESQLiteNativeException(engineErrorMessageText("out of memory"));
        fields.push_back({name, fieldTypeOfDeclaration(declared ? declared : "")});
    }
    return fields;
}

}  // namespace

ReportQuery::ReportQuery(Database& database, MemoryBudget* memory) : database_(database), memory_(memory) {}

void ReportQuery::close()
{
    rows_ = engine::MemoryDataset({}, engine::RowStore());
    active_ = false;
}

void ReportQuery::load(const std::string& path)
{
    close();
    text_.clear();
    parameters_ = {};
    values_.clear();
    text_ = decodeTextFile(readWholeFile(path, kMaxQueryFileBytes), kAnsiCodePage);
    parameters_ = scanParameters(text_);
    values_.assign(parameters_.names.size(), std::nullopt);
}

void ReportQuery::bind(const BindValues& values)
{
    const std::size_t count = values_.size();
    if (count == 0)
        return;
    if (count == 1) {
        values_[0] = values.idAnggaran;
    } else if (count == 2) {
        values_[0] = values.idAnggaran;
        values_[1] = values.idPeriode;
    } else {
        const std::string* byPosition[] = {&values.idAnggaran1, &values.idAnggaran2, &values.idAnggaran3,
                                           &values.idAnggaran4};
        for (std::size_t i = 0; i < std::size(byPosition); ++i) {
            if (i >= count)
                throw EArgumentOutOfRangeException("Argument out of range");
            values_[i] = *byPosition[i];
        }
    }
}

void ReportQuery::open()
{
    close();
    if (!database_.connected())
        database_.reconnect();
    ReadOnlyGuard guard(database_.handle());
    Statement statement(database_.handle(), parameters_.sql);
    guard.requireReadOnly(statement.get());
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (!values_[i]) {
            const std::string& name = parameters_.names[i];
            throw EFDException("[FireDAC][Phys][SQLite] Parameter [" +
                               (name.empty() ? std::to_string(i + 1) : name) + "] data type is unknown");
        }
        statement.bindText(static_cast<int>(i + 1), *values_[i]);
    }
    sqlite3_stmt* stmt = statement.get();
    if (!stmt || sqlite3_column_count(stmt) == 0)
        throw EFDException("[FireDAC][Phys][SQLite] The query returns no result set");

    auto fields = fieldsOf(stmt);
    engine::RowStore rows(memory_);
    std::vector<bool> typed(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        typed[i] = fields[i].type != engine::FieldType::Unknown;
    std::vector<engine::Variant> row;
    while (statement.step()) {
        row.clear();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int column = static_cast<int>(i);
            if (!typed[i] && sqlite3_column_type(stmt, column) != SQLITE_NULL) {
                fields[i].type = fieldTypeOfStorage(sqlite3_column_type(stmt, column));
                typed[i] = true;
            }
            row.push_back(columnValue(stmt, column, fields[i].type));
        }
        rows.append(row);
        if (rows.bytes() > kMaxStoredRowBytes)
            throw EFDException("[FireDAC][Phys][SQLite] The rows of the query exceed " +
                               std::to_string(kMaxStoredRowBytes >> 20) + " MiB");
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!typed[i])
            fields[i].type = engine::FieldType::String;
    rows_ = engine::MemoryDataset(std::move(fields), std::move(rows));
    active_ = true;
}

}  // namespace pt::data
