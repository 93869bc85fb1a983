// Loads .fr3 templates and prints their load errors and an outline of their content.
// Usage: fr3_summary [--brief] <template.fr3>...

#include "report_summary.h"

#include "base/errors.h"
#include "engine/model/reader.h"

#include <cstring>
#include <iostream>

// Each argument that is not an option is loaded and summarized in turn. --brief only affects the
// files named after it.
int main(int argc, char** argv)
{
    pt::tools::SummaryOptions options;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--brief") == 0) {
            options.showTexts = false;
            continue;
        }
        ++files;
        std::cout << "== " << argv[i] << "\n";
        pt::engine::ErrorSink errors;
        try {
            auto report = pt::engine::model::loadReportFromFile(argv[i], errors);
            std::cout << pt::tools::summarizeReport(report, errors.lines(), options);
        } catch (const pt::Exception& error) {
            std::cout << error.line() << "\n";
        }
    }
    // Exit status 2 and the usage text appear only when no file was named. Load failures still
    // exit with 0.
    if (files == 0) {
        std::cerr << "usage: fr3_summary [--brief] <template.fr3>...\n";
        return 2;
    }
    return 0;
}
