#pragma once
// How columns of a result reach the engine: a field type from the column's declared
// type, as a Delphi data layer types SQLite columns, and each value converted to it.

#include "engine/core/dataset.h"
#include "engine/core/variant.h"

#include <optional>
#include <string_view>

struct sqlite3_stmt;

namespace pt::data {

// The field type of a declared column type ("VARCHAR(10)", "DATETIME", ...); Unknown
// when nothing is declared (an expression), so the values decide.
engine::FieldType fieldTypeOfDeclaration(std::string_view declared);

// The field type that values of an undeclared column suggest (SQLITE_INTEGER, ...).
engine::FieldType fieldTypeOfStorage(int storageClass);

// The value of `column` in the current row of `stmt` for a field of `type`. A value that
// does not fit the type (text in a date column that is no date) arrives unconverted.
engine::Variant columnValue(sqlite3_stmt* stmt, int column, engine::FieldType type);

// Days since 1899-12-30 of an ISO text "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" (or
// with "T") or "HH:MM[:SS[.fff]]".
std::optional<double> parseIsoDateTime(std::string_view text);

}  // namespace pt::data
