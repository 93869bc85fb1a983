#pragma once
// The platform's FormatMaskText: applies an edit mask such as "(000) 000-0000;0;_" to
// a value. The mask's fields are the picture, then "0" (the value holds only the
// characters typed, literals are inserted) or "1", the default (the value may hold the
// literals; a literal it lacks is inserted), then the character shown for positions the
// value leaves empty (a blank when absent). Characters beyond the picture are dropped.
// Picture characters: 0 9 # digits, L l letters, A a letters or digits, C c any
// character, > upper case from here, < lower case, <> neither, \ the next character
// literally, : and / the settings' separators, _ a blank, ! is accepted and ignored;
// anything else is a literal. Characters are placed without checking their kind.

#include <string>
#include <string_view>

#include "engine/format/format_settings.h"

namespace pt::engine {

std::string formatMaskText(std::string_view editMask, std::string_view value, const FormatSettings& settings);

}  // namespace pt::engine
