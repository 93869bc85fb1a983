#pragma once
// The Indonesian fields the program writes over the user's format record, as engine
// tests need them: "Rp. " without decimals, "." between thousands, "," before decimals,
// Indonesian month and day names.

#include "engine/format/format_settings.h"

namespace pt::engine::testing {

inline void applyIndonesianConventions(FormatSettings& settings)
{
    settings.currencyString = "Rp. ";
    settings.thousandSeparator = ".";
    settings.decimalSeparator = ",";
    settings.currencyDecimals = 0;
    settings.shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "Mei", "Jun",
                                "Jul", "Agus", "Sep", "Okt", "Nov", "Des"};
    settings.longMonthNames = {"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                               "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};
    settings.shortDayNames = {"Min", "Sen", "Sel", "Rab", "Kam", "Jum", "Sab"};
    settings.longDayNames = {"Minggu", "Senin", "Selasa", "Rabu", "Kamis", "Jumat", "Sabtu"};
}

}  // namespace pt::engine::testing
