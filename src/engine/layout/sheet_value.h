#pragma once
// What a spreadsheet cell holds for a memo whose whole text is one value: the number
// itself (a date as its serial day) and the code that shows it as the memo does.

#include "engine/core/display_format.h"
#include "engine/core/variant.h"
#include "engine/format/format_settings.h"

#include <optional>
#include <string>

namespace pt::engine::layout {

struct SheetValue {
    double number = 0;
    std::string format;  // empty: General
};

// Nullopt when the value is no number or date, or when a sheet could not show it the way
// `format` does (a date before March 1900, a format without a sheet form, an integer
// beyond a double's exact range): the cell then keeps the text.
std::optional<SheetValue> sheetValueOf(const Variant& value, const DisplayFormat& format,
                                       const FormatSettings& settings);

}  // namespace pt::engine::layout
