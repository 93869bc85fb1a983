#pragma once

#include "engine/format/format_settings.h"
#include "../indonesian_conventions.h"

namespace pt::engine::testing {

// A user whose own locale writes 1,234,567.50, with the run's Indonesian fields on top.
inline FormatSettings indonesianSettings()
{
    FormatSettings s;
    s.decimalSeparator = ".";
    s.thousandSeparator = ",";
    s.shortDateFormat = "dd/mm/yyyy";
    s.longTimeFormat = "hh:nn:ss";
    applyIndonesianConventions(s);
    return s;
}

}  // namespace pt::engine::testing
