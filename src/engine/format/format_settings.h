#pragma once
// The formatting record every number, amount and date of a report is formatted with:
// one per run, handed to the engine (never a hidden global). Field names follow the
// platform's record so that format strings written for it behave the same. Texts are
// UTF-8; the separators are one character each, held as UTF-8 text.

#include <array>
#include <string>

namespace pt::engine {

struct FormatSettings {
    std::string currencyString = "$";
    int currencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int negCurrFormat = 0;   // 0..15 as the platform numbers them
    std::string thousandSeparator = ",";
    std::string decimalSeparator = ".";
    int currencyDecimals = 2;
    std::string dateSeparator = "/";
    std::string timeSeparator = ":";
    std::string listSeparator = ",";
    std::string shortDateFormat = "dd/mm/yyyy";
    std::string longDateFormat = "dddd, d mmmm yyyy";
    std::string timeAMString = "AM";
    std::string timePMString = "PM";
    std::string shortTimeFormat = "hh:nn";
    std::string longTimeFormat = "hh:nn:ss";
    std::array<std::string, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> longMonthNames{"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    std::array<std::string, 7> shortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> longDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    int twoDigitYearCenturyWindow = 50;
};

}  // namespace pt::engine
