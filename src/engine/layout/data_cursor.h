#pragma once
// A data source as the band engine walks it. Past the last row, and while a footer
// prints, the values stay those of the last printed row, the way the platform's data
// sets keep their last record current at the end.

#include "engine/core/dataset.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pt::engine::layout {

class DataCursor {
public:
    DataCursor(std::string userName, Dataset& dataset) : userName_(std::move(userName)), dataset_(dataset) {}

    const std::string& userName() const { return userName_; }
    void first() { dataset_.first(); }
    void next() { dataset_.next(); }
    bool eof() const { return dataset_.eof(); }
    bool isEmpty();
    std::size_t recordCount() { return dataset_.recordCount(); }
    std::optional<std::size_t> fieldIndex(std::string_view name) const { return dataset_.fieldIndex(name); }
    Variant value(std::size_t field) const;
    FieldType fieldType(std::size_t field) const;

    // Keeps the current row's values for later reads (called when a row prints).
    void rememberRow();
    // While frozen, values come from the remembered row.
    void freeze(bool on) { frozen_ = on; }

private:
    std::string userName_;
    Dataset& dataset_;
    std::vector<Variant> lastRow_;
    bool frozen_ = false;
};

}  // namespace pt::engine::layout
