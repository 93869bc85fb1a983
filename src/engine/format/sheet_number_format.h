#pragma once
// The spreadsheet number format code that shows a number the way a text object's
// display format does, so that a cell can hold the number itself and still read the
// same. Sheet codes always use "." and "," themselves; the reader's locale picks the
// characters shown.

#include "engine/core/display_format.h"
#include "engine/format/format_settings.h"

#include <string>

namespace pt::engine {

// Empty when the display format has no sheet equivalent (the cell then shows the
// number in the General format).
std::string sheetNumberFormat(const DisplayFormat& format, const FormatSettings& settings);

}  // namespace pt::engine
