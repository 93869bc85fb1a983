#pragma once
// Reading .fr3 templates into the model. Load errors ("Cannot find class TfrxChartView",
// a broken XML text, ...) go to the error sink and the rest of the template loads; only
// an existing file that cannot be read raises.

#include "base/memory_budget.h"
#include "engine/core/error_sink.h"
#include "engine/model/report.h"

#include <string>
#include <string_view>

namespace pt::engine::model {

// LoadFromFile with ExceptionIfNotFound false: a missing file is no error and gives an
// empty report; an existing file that cannot be read raises pt::EFOpenError
// ("Cannot open file \"<path>\". <system text>"). An inherited template's parent is
// read from the template's own folder.
//
// The model is charged to `model` (null: not counted) as it is read, and the parsed
// document to its budget while it is read; MemoryBudgetExceeded ends the reading when
// they do not fit.
Report loadReportFromFile(const std::string& path, ErrorSink& errors, MemoryCharge* model = nullptr);

// Reads template bytes. `folder` is where parents of inherited templates are looked
// for (empty: inheritance reports a load error).
Report loadReportFromBytes(std::string_view bytes, ErrorSink& errors, const std::string& folder = {},
                           MemoryCharge* model = nullptr);

// Sets a report variable by name, compared without regard to letter case: an existing
// entry gets the new value, otherwise a new entry is appended.
void setVariable(Report& report, std::string_view name, std::string value);

}  // namespace pt::engine::model
