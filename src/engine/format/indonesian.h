#pragma once
// The Indonesian conventions every report is printed in: "Rp. " without decimals,
// "." between thousands, "," before decimals, Indonesian month and day names. Only
// those fields are written; date and time formats, the currency layout and the AM/PM
// texts keep the values they had.

#include "engine/format/format_settings.h"

namespace pt::engine {

void applyIndonesianConventions(FormatSettings& settings);

}  // namespace pt::engine
