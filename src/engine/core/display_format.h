#pragma once
// How a text object turns an expression's value into text (the template's
// DisplayFormat of a memo, or one entry of its Formats collection).

#include <string>

namespace pt::engine {

enum class DisplayKind { Text, Numeric, DateTime, Boolean };

struct DisplayFormat {
    DisplayKind kind = DisplayKind::Text;
    std::string formatStr;          // "%2.2n", "#,##0.00", "dd.mm.yyyy", "No,Yes", ...
    std::string decimalSeparator;   // empty: the run's FormatSettings one
    std::string thousandSeparator;  // empty: the run's FormatSettings one
};

}  // namespace pt::engine
