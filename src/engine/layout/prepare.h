#pragma once
// The band engine's entry point: turns a loaded template and open data sources into
// prepared pages, handed over one by one as they are finished.

#include "base/memory_budget.h"
#include "engine/core/dataset.h"
#include "engine/core/error_sink.h"
#include "engine/core/variant.h"
#include "engine/format/format_settings.h"
#include "engine/model/report.h"
#include "engine/prepared/page_sink.h"
#include "engine/prepared/prepared_report.h"
#include "engine/script/step_budget.h"
#include "engine/text/font_library.h"

#include <cstdint>

#include <functional>
#include <vector>

namespace pt::engine::layout {

struct PrepareEnvironment {
    const FormatSettings& formatSettings;
    std::vector<DataSource> dataSources;  // found by user name, letter case ignored
    // Report variables by name; they replace the template's entries of the same name
    // (letter case ignored) and add the others.
    std::vector<model::Variable> variables;
    ErrorSink& errors;
    FontLibrary& fonts;
    DateTime now;  // what Date and Time show
    // Raised once after the last page was handed over, only when preparation succeeded.
    std::function<void()> onEndDoc;
    // Steps preparation may take (script statements and loop turns, data band rows,
    // laid-out text lines) before it stops with an error.
    std::uint64_t stepBudget = script::StepBudget::kDefaultSteps;
    // The run's memory budget (null: not counted): script texts and the pixels of the
    // report's pictures are charged to it.
    MemoryBudget* memoryBudget = nullptr;
};

// Builds every page and hands each to `pages` as soon as nothing on it can change any
// more (page totals of a two-pass report come from its first pass, which hands over
// nothing). Preparation errors (a listed data set that does not exist, script and
// expression errors, a spent step budget, a memo text too long) go to env.errors: after
// such an error the pages built before it have been handed over (none when a data set
// is missing) and onEndDoc is not raised. An exception thrown by `pages`, and running out
// of memory (std::bad_alloc, MemoryBudgetExceeded among them), end preparation and reach
// the caller as they were thrown.
void prepareReport(const model::Report& report, PrepareEnvironment& env, PageSink& pages);

// The same, every page kept.
PreparedReport prepareReport(const model::Report& report, PrepareEnvironment& env);

}  // namespace pt::engine::layout
