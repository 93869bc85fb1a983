#pragma once
// The Indonesian fields the program writes over the user's format record ("Rp. " without
// decimals, "." between thousands, "," before decimals, Indonesian month and day names),
// as the run applies them, for engine tests.

#include "engine/format/format_settings.h"
#include "run/regional_settings.h"

namespace pt::engine::testing {

inline void applyIndonesianConventions(FormatSettings& settings) { run::ApplyRegionalSettings(settings); }

}  // namespace pt::engine::testing
