#pragma once
// The whole run: one pass from the command line to the printed path of the written
// report file. Every outcome the run handles ends with exit code 0; the caller learns
// what happened from the lines on standard output.

#include "base/memory_budget.h"
#include "run/console.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace pt::run {

// What the run takes from the system it runs on, read once at start-up and handed
// down as plain values; nothing below the run reads the environment or the clock.
struct RunEnvironment {
    std::vector<std::string> arguments;  // after the program path
    std::string userDataFolder;          // empty when unknown
    // TEVOL_DB_PASSWORD, empty when not set: the database key. Never printed.
    std::string keySetting;
    // The run's one clock reading: every date and time a report prints, and the PDF's
    // dates unless reproducibleDate is given.
    std::chrono::system_clock::time_point instant;
    // SOURCE_DATE_EPOCH: the PDF's creation and modification dates only.
    std::optional<std::time_t> reproducibleDate;
    // Bytes the run's large pieces may hold together (see MemoryBudget); past it the run
    // ends with "EOutOfMemory: Out of memory" and writes no file.
    std::size_t memoryBudget = MemoryBudget::kRunBytes;
};

// The environment of this process: arguments, data folder, key setting,
// SOURCE_DATE_EPOCH and the clock.
RunEnvironment processEnvironment(int argc, char** argv);

// Performs the run, printing its lines on `out`. Errors of the run are printed as
// "ClassName: message"; anything else escapes to the caller.
void performRun(const RunEnvironment& environment, LineWriter& out);

// The process entry: the run on standard output; 0, or 1 when an error escaped the run.
int runProgram(int argc, char** argv);

}  // namespace pt::run
