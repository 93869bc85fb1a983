#pragma once
// The one environment setting that shapes an output file but never what a report
// prints: SOURCE_DATE_EPOCH, the reproducible-builds date of the PDF's metadata.

#include <ctime>
#include <optional>
#include <string_view>

namespace pt::run {

// A whole, non-negative number of seconds since 1970-01-01 UTC; nothing for any other
// text (empty, signed, blank-padded, with a trailing letter).
std::optional<std::time_t> reproducibleDateOf(std::string_view text);

}  // namespace pt::run
