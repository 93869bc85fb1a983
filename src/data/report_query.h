#pragma once
// One of the report's three queries: its SQL text comes from a query file, its
// parameters are bound by position from the command line, and once open it is the
// engine dataset the report reads. The rows are fetched whole when the query opens and
// kept, so first() can walk them again and a damaged page surfaces while opening.

#include "data/sql_parameters.h"
#include "engine/core/dataset.h"

#include <optional>
#include <string>
#include <vector>

namespace pt::data {

class Database;

// The options a query's parameters are bound from.
struct BindValues {
    std::string idAnggaran, idAnggaran1, idAnggaran2, idAnggaran3, idAnggaran4, idPeriode;
};

class ReportQuery final : public engine::Dataset {
public:
    // The rows it fetches are charged to `memory` (null: not counted).
    explicit ReportQuery(Database& database, MemoryBudget* memory = nullptr);

    // Closes the query and loads its SQL text from `path` (byte-order-mark rule; without
    // a mark, valid UTF-8 as UTF-8, anything else as Windows-1252). Throws EFOpenError
    // when the file cannot be read.
    void load(const std::string& path);

    // Binds by the number of parameters: none; ID_Anggaran; ID_Anggaran and ID_Periode;
    // or ID_Anggaran1 to ID_Anggaran4 by position, which throws
    // EArgumentOutOfRangeException for exactly three parameters.
    void bind(const BindValues& values);

    // Connects when the database is not connected, runs the statement and fetches its
    // rows. Throws pt::Exception on any failure; the query then stays closed.
    void open();
    void close();
    bool active() const { return active_; }

    std::size_t parameterCount() const { return parameters_.names.size(); }

    const std::vector<engine::FieldInfo>& fields() const override { return rows_.fields(); }
    void first() override { rows_.first(); }
    void next() override { rows_.next(); }
    bool eof() const override { return rows_.eof(); }
    std::size_t recNo() const override { return rows_.recNo(); }
    std::size_t recordCount() override { return rows_.recordCount(); }
    engine::Variant value(std::size_t field) const override { return rows_.value(field); }

private:
    Database& database_;
    MemoryBudget* memory_;
    std::string text_;
    SqlParameters parameters_;
    std::vector<std::optional<std::string>> values_;
    engine::MemoryDataset rows_{{}, engine::RowStore()};
    bool active_ = false;
};

}  // namespace pt::data
