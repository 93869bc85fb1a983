#include "engine/export/xlsx/cell_text.h"

#include "base/encoding.h"

namespace pt::engine::xlsx {

std::vector<std::string_view> cellPieces(std::string_view text, std::size_t limit)
{
    // A byte is at most one character: a text of few bytes fits without counting.
    if (text.size() <= limit)
        return {text};
    std::vector<std::string_view> pieces;
    std::size_t start = 0, pos = 0, units = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const std::size_t width = nextCodePoint(text, pos) >= 0x10000 ? 2 : 1;
        if (units + width > limit) {
            pieces.push_back(text.substr(start, at - start));
            start = at;
            units = 0;
        }
        units += width;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace pt::engine::xlsx
