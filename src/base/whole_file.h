#pragma once
// Reads an input file of the run (a template, a query file) whole, within a bound: it
// must be a regular file (links followed) of at most `maxBytes` bytes, so a FIFO, a
// device such as /dev/zero or a folder is refused before it is read and nothing grows
// past the bound. The path is UTF-8.

#include <cstdint>
#include <string>

namespace pt {

// Throws EFOpenError "Cannot open file \"<path>\". <reason>" when the file is missing,
// not a regular file, larger than `maxBytes` or unreadable.
std::string readWholeFile(const std::string& path, std::uintmax_t maxBytes);

}  // namespace pt
