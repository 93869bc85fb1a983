#pragma once
// Text bound for one line of the caller's output. A line break inside a message that
// quotes data (an SQL identifier, a file name) would let that data stand as a line of
// its own, such as a forged output path, so nothing that breaks or hides a line
// survives.

#include <string>
#include <string_view>

namespace pt {

// `text` as one line: invalid UTF-8 and every control or line-breaking character
// (C0 including tab, CR and LF, DEL, C1, U+2028, U+2029) become U+FFFD.
std::string singleLine(std::string_view text);

}  // namespace pt
