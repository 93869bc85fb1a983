#pragma once
// The spreadsheet date code that shows a date the way formatDateTime does with the same
// format, so that a cell can hold the date itself (a serial day number) and still read
// the same. Separators and literal text are written out as the run shows them.

#include "engine/format/format_settings.h"

#include <optional>
#include <string>
#include <string_view>

namespace pt::engine {

// `format` as formatDateTime reads it (empty: "c"); `withTime` tells "c" whether the value
// has a time of day to show. Nullopt when the format holds a part no sheet code shows
// (milliseconds, minutes without an hour) or names itself too deeply.
std::optional<std::string> sheetDateFormat(std::string_view format, const FormatSettings& settings,
                                           bool withTime);

}  // namespace pt::engine
