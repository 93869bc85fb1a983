#pragma once
// A readable outline of a loaded template: its load errors, options, data sets,
// variables, and every page with its bands and views.

#include "engine/model/report.h"

#include <string>
#include <vector>

namespace pt::tools {

struct SummaryOptions {
    bool showTexts = true;  // one line per view with its text or main property
};

std::string summarizeReport(const engine::model::Report& report, const std::vector<std::string>& loadErrors,
                            const SummaryOptions& options = {});

}  // namespace pt::tools
