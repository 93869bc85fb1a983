#pragma once
// The run's one formatting record: the user's own date and time conventions, with the
// Indonesian currency, separators and month and day names written over them.

#include "engine/format/format_settings.h"

namespace pt::run {

// The record as the user's regional settings give it. Where the system gives no
// date or time formats (the neutral C locale) the record keeps dd/mm/yyyy and hh:nn:ss.
engine::FormatSettings userFormatSettings();

// Writes "Rp. ", ".", ",", no currency decimals and the Indonesian month and day names;
// every other field stays as it is.
void ApplyRegionalSettings(engine::FormatSettings& settings);

}  // namespace pt::run
