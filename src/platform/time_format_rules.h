#pragma once
// Turning a C library strftime pattern (what a POSIX locale gives) into the platform
// format-string syntax the engine formats dates with (dd/mm/yyyy, hh:nn:ss, ...).

#include <string>
#include <string_view>

namespace pt::platform {

// Conversion specifiers without an equivalent are dropped; literal text is quoted when
// it holds letters the format syntax would read as codes.
std::string strftimeToFormatString(std::string_view pattern);

// Turning a Windows date or time picture (LOCALE_SSHORTDATE "dd/MM/yyyy", LOCALE_STIMEFORMAT
// "h:mm:ss tt") into the same format-string syntax: months and minutes are told apart by
// letter case there ("M", "m") and become "m" and "n"; "H" and "h" both become "h";
// "t"/"tt" become "ampm"; text in single quotes stays literal.
std::string windowsPictureToFormatString(std::string_view picture);

// True for a locale name that means the C library's neutral locale ("", "C", "POSIX",
// "C.UTF-8", ...), whose formats are not a user's choice.
bool isNeutralLocaleName(std::string_view name);

}  // namespace pt::platform
