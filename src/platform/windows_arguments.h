#pragma once
// Splitting of a Windows process command line into arguments, as the command-line
// parser of the calling application's world does it: a backslash never escapes.

#include <string>
#include <string_view>
#include <vector>

namespace pt::platform {

// The arguments after the program path. Characters U+0001..U+0020 outside double quotes
// separate arguments; each double quote toggles quoting and is dropped; an unclosed
// quote runs to the end; arguments that come out empty are dropped; the first argument
// (the program path) is skipped. The text is UTF-8; only ASCII bytes take part in the
// rule, so multi-byte characters pass through unchanged.
std::vector<std::string> splitWindowsCommandLine(std::string_view commandLine);

// UTF-16 text (such as the process command line) as UTF-8. An unpaired surrogate, which
// no UTF-8 text can hold, keeps its three-byte form: bytes that are no UTF-8, which the
// run's rules for broken text see and refuse where it matters (an output file name),
// where the system's own conversion would hide it as U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace pt::platform
