#pragma once

namespace pt::run {

// The whole run: parses the command line, produces the report file and prints the
// outcome on standard output. Returns the process exit code.
int runProgram(int argc, char** argv);

}  // namespace pt::run
