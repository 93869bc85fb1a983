#pragma once
// Numbers of content streams, written as appendNum writes them (fixed decimals, no
// trailing zeros, no leading zero, "0" for nothing) without the general conversion:
// a page writes some hundred thousand of them.

#include <string>

namespace pt::engine::pdf {

// Appends `value` rounded to `decimals` places, the same text appendNum gives.
void appendDecimal(std::string& out, double value, int decimals = 3);

}  // namespace pt::engine::pdf
