#pragma once
// What the engine reads rows from. The data layer implements it over a query; tests use
// MemoryDataset. A dataset is a cursor: first(), next(), eof(), and the values of the
// current row. first() may be called again to iterate once more (detail bands do).

#include "engine/core/row_store.h"
#include "engine/core/variant.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pt::engine {

enum class FieldType { Unknown, Integer, Float, String, Blob, DateTime, Boolean, Currency };

struct FieldInfo {
    std::string name;
    FieldType type = FieldType::Unknown;
};

class Dataset {
public:
    virtual ~Dataset() = default;

    virtual const std::vector<FieldInfo>& fields() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Number of the current row, counted from 0.
    virtual std::size_t recNo() const = 0;
    // Rows in the set; may walk the whole set once to count them.
    virtual std::size_t recordCount() = 0;
    virtual Variant value(std::size_t field) const = 0;

    // Field by name, without regard to letter case.
    std::optional<std::size_t> fieldIndex(std::string_view name) const;
};

// A named data source as a template sees it ("frxDsReport1" over query 1).
struct DataSource {
    std::string userName;
    Dataset* dataset = nullptr;  // not owned
};

// Rows held in memory, packed; the current row is unpacked when a value is first read.
class MemoryDataset final : public Dataset {
public:
    MemoryDataset(std::vector<FieldInfo> fields, RowStore rows);
    MemoryDataset(std::vector<FieldInfo> fields, const std::vector<std::vector<Variant>>& rows);
    const std::vector<FieldInfo>& fields() const override { return fields_; }
    void first() override { row_ = 0; }
    void next() override
    {
        if (row_ < rows_.size())
            ++row_;
    }
    bool eof() const override { return row_ >= rows_.size(); }
    std::size_t recNo() const override { return row_; }
    std::size_t recordCount() override { return rows_.size(); }
    Variant value(std::size_t field) const override;

private:
    std::vector<FieldInfo> fields_;
    RowStore rows_;
    std::size_t row_ = 0;
    // The unpacked values of row unpackedRow_.
    mutable std::vector<Variant> unpacked_;
    mutable std::size_t unpackedRow_ = static_cast<std::size_t>(-1);
};

}  // namespace pt::engine
