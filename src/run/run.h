#pragma once
// The whole run: one pass from the command line to the printed path of the written
// report file. Every outcome the run handles ends with exit code 0; the caller learns
// what happened from the lines on standard output.

#include "run/console.h"

#include <string>
#include <vector>

namespace pt::run {

// What the run takes from the system it runs on.
struct RunEnvironment {
    std::vector<std::string> arguments;  // after the program path
    std::string userDataFolder;          // empty when unknown
};

// Performs the run, printing its lines on `out`. Errors of the run are printed as
// "ClassName: message"; anything else escapes to the caller.
void performRun(const RunEnvironment& environment, LineWriter& out);

// The process entry: the run on standard output; 0, or 1 when an error escaped the run.
int runProgram(int argc, char** argv);

}  // namespace pt::run
