#pragma once
// Turning a C library strftime pattern (what a POSIX locale gives) into the platform
// format-string syntax the engine formats dates with (dd/mm/yyyy, hh:nn:ss, ...).

#include <string>
#include <string_view>

namespace pt::platform {

// Conversion specifiers without an equivalent are dropped; literal text is quoted when
// it holds letters the format syntax would read as codes.
std::string strftimeToFormatString(std::string_view pattern);

// True for a locale name that means the C library's neutral locale ("", "C", "POSIX",
// "C.UTF-8", ...), whose formats are not a user's choice.
bool isNeutralLocaleName(std::string_view name);

}  // namespace pt::platform
