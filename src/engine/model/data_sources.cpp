/*
 * Resolves the data set names a template uses against the run's data sources, matching user names
 * without regard to case, and turns each miss into an error line.
 */
#include "engine/model/data_sources.h"

#include "base/strings.h"

namespace pt::engine::model {

const DataSource* findDataSource(const std::vector<DataSource>& sources, std::string_view userName)
{
    for (const auto& source : sources)
        if (equalsIgnoreCase(source.userName, userName))
            return &source;
    return nullptr;
}

std::string datasetDoesNotExistMessage(std::string_view name)
{
    return "Dataset \"" + std::string(name) + "\" does not exist";
}

bool checkReportDatasets(const Report& report, const std::vector<DataSource>& sources, ErrorSink& errors)
{
    bool allFound = true;
    for (const auto& entry : report.datasets) {
        // The user name in DataSetName wins, and the component name in DataSet is the fallback. An
        // entry with both empty is skipped rather than reported.
        const std::string& name = entry.dataSetName.empty() ? entry.dataSet : entry.dataSetName;
        if (name.empty() || findDataSource(sources, name))
            continue;
        errors.add(datasetDoesNotExistMessage(name));
        allFound = false;
    }
    return allFound;
}

}  // namespace pt::engine::model
