#pragma once
// Finding a template's data sets among the data sources the run made known.

#include "engine/core/dataset.h"
#include "engine/core/error_sink.h"
#include "engine/model/report.h"

#include <string_view>
#include <vector>

namespace pt::engine::model {

// The data source with this user name, compared without regard to letter case;
// nullptr when none.
const DataSource* findDataSource(const std::vector<DataSource>& sources, std::string_view userName);

// Checks that every data set the report lists resolves to a data source. Each one that
// does not adds `Dataset "<name>" does not exist` to `errors`; answers whether all
// resolved (the layout then builds no pages when not).
bool checkReportDatasets(const Report& report, const std::vector<DataSource>& sources, ErrorSink& errors);

// The error line for a data set name that resolves to nothing.
std::string datasetDoesNotExistMessage(std::string_view name);

}  // namespace pt::engine::model
