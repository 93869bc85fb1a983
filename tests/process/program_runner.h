#pragma once
// Runs the built program as its caller does: a child process with a chosen
// environment, its standard output and standard error captured whole.

#include "support/process.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pt::testing {

struct ProgramResult {
    int exitCode = -1;       // -1 when the process did not exit by itself
    int signal = 0;          // the signal that ended it, 0 when it exited
    long peakMemoryKiB = 0;  // the child's largest resident set
    std::string out;         // standard output, bytes as written
    std::string err;         // standard error

    // Standard output split at CR LF; a last line without CR LF is kept as it stands,
    // so a missing line end shows up as a difference.
    std::vector<std::string> lines() const;
};

// `fileSizeLimit` (bytes, 0: none) makes every file the program writes stop growing at
// that size, as a full disk would; the child gets the default action of SIGXFSZ (end of
// the process), whatever this test process does with it. `addressSpaceLimit` (bytes, 0:
// none) caps the child's memory, so a runaway allocation fails instead of swapping.
ProgramResult runProgram(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, std::size_t fileSizeLimit = 0,
                         std::size_t addressSpaceLimit = 0);

enum class PdfTextLayout { Physical, Raw };

// The text of a PDF as pdftotext reads it: in its physical layout, or in the order the
// content stream draws it.
std::string pdfText(const std::string& pdf, PdfTextLayout layout = PdfTextLayout::Physical);

using test::readFile;
using test::ScratchDir;
using test::writeFile;

}  // namespace pt::testing
