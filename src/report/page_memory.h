#pragma once
// What a prepared page holds in memory, for the pages on their way to the exporter: the
// page, its items, their texts, laid-out lines and glyphs. Pictures are shared by the
// whole report and charged where they are decoded.

#include "engine/prepared/prepared_report.h"

#include <cstddef>

namespace pt::report {

// Bytes, counted from the containers' capacities.
std::size_t pageBytes(const engine::PreparedPage& page);

}  // namespace pt::report
