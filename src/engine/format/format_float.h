#pragma once
// Numbers to text the way the platform's FormatFloat, FloatToStr and FloatToStrF do,
// with the separators of the run's FormatSettings. Rounding is half away from zero on
// the decimal digits shown, applied to the digits the double means (15 significant
// digits, more for a larger whole part), so 1.005 shown with two decimals is 1.01.

#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "engine/format/format_settings.h"

namespace pt::engine {

// A picture such as "#,##0.00", "0.00E+00", "#,##0;(#,##0);-" or "#,##0 'Rp'":
// up to three sections (positive;negative;zero), '0' and '#' digit placeholders, the
// first '.' as decimal point, ',' for thousands grouping, E+/E-/e+/e- with up to four
// exponent digits, quoted literals ('..' or ".."); other characters stand as they are.
// An empty picture gives floatToStr's text.
std::string formatFloat(std::string_view format, double value, const FormatSettings& settings);

enum class FloatFormat { General, Exponent, Fixed, Number, Currency };

// precision: significant digits (General, Exponent; at most 18), digits: exponent
// digits for General and Exponent, decimals for Fixed, Number and Currency.
std::string floatToStrF(double value, FloatFormat format, int precision, int digits,
                        const FormatSettings& settings);

// 15 significant digits, general form: "1234567,5", "1E20", "1,5E-7".
std::string floatToStr(double value, const FormatSettings& settings);

// The exact value of a Currency in general form: "1234,5".
std::string currToStr(Currency value, const FormatSettings& settings);

}  // namespace pt::engine
