#pragma once
// The platform's Format: "%" [index ":"] ["-"] [width] ["." precision] type, with
// index, width and precision given as digits or "*" (taken from the arguments).
//   d  integer, precision = least digits      u  integer as unsigned
//   x  integer in upper-case hexadecimal      s  string, precision = most characters
//   e  scientific, precision = significant digits (15)
//   f  fixed, precision = decimals (2)        g  shortest form, precision = digits (15)
//   n  fixed with thousands grouping (2)      m  money, the settings' currency layout
//                                                (precision defaults to currencyDecimals)
// "%%" is a per cent sign. Integers and floats are not converted into each other: a
// value that does not suit its conversion, a missing argument or an unknown
// conversion raises EConvertError, as on the platform.

#include <span>
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "engine/format/format_settings.h"

namespace pt::engine {

std::string formatString(std::string_view format, std::span<const Variant> args,
                         const FormatSettings& settings);

}  // namespace pt::engine
