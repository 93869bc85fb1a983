#pragma once
// Report R01 of budget B17 in an application folder of its own: a budget database keyed
// with the folder's key, query 1 given by the test (queries 2 and 3 select a constant)
// and the template; and the program printing it in one format.

#include "process/program_runner.h"
#include "support/process.h"

#include <string>

namespace pt::testing {

class ReportFolder {
public:
    // Makes the folder under `scratch`, which outlives this object.
    ReportFolder(const test::ScratchDir& scratch, std::string key, const std::string& firstQuery,
                 const std::string& templateText);

    // TEVOL under the folder's XDG_DATA_HOME.
    std::string app() const;

    // The output file of print(format): out/r.<format> in the scratch folder.
    std::string outputFile(const std::string& format) const;

    // Runs the program for R01 and B17 into outputFile(format), with the folder's home,
    // data folder and key and nothing else in the environment.
    ProgramResult print(const std::string& format) const;

    // print(format) where the run must succeed: exit code 0 and the output file's path as
    // its only line. Returns that path.
    std::string printed(const std::string& format) const;

private:
    const test::ScratchDir& scratch_;
    std::string key_;
};

}  // namespace pt::testing
