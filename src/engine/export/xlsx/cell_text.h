#pragma once
// The sheet's limit on the text of one cell.

#include <cstddef>
#include <string_view>
#include <vector>

namespace pt::engine::xlsx {

// A cell holds at most 32,767 characters, counted as the spreadsheet counts them (UTF-16
// units: a character beyond U+FFFF counts twice).
inline constexpr std::size_t kMaxCellCharacters = 32767;

// `text` cut into pieces of at most `limit` characters each, in order, never inside a
// character; one piece (the text itself) when it fits. Joined, the pieces are the text.
std::vector<std::string_view> cellPieces(std::string_view text, std::size_t limit = kMaxCellCharacters);

}  // namespace pt::engine::xlsx
