#include "report/report_assembly.h"

#include "engine/core/error_sink.h"
#include "engine/layout/prepare.h"
#include "engine/model/reader.h"
#include "report/draft_watermark.h"
#include "report/engine_errors.h"

namespace pt::report {

ReportObjects::ReportObjects(data::Database& database)
{
    for (auto& query : queries_)
        query = std::make_unique<data::ReportQuery>(database);
}

std::vector<engine::DataSource> ReportObjects::dataSources()
{
    std::vector<engine::DataSource> sources;
    for (std::size_t k = 0; k < queries_.size(); ++k)
        sources.push_back({"frxDsReport" + std::to_string(k + 1), queries_[k].get()});
    return sources;
}

engine::PreparedReport ReportObjects::prepareFromTemplate(const PrepareInput& input)
{
    engine::ErrorSink errors;
    engine::model::Report report = engine::model::loadReportFromFile(input.templatePath, errors);
    showEngineErrors(errors);
    engine::model::setVariable(report, "tahun", input.budgetYear);

    engine::layout::PrepareEnvironment environment{
        input.formatSettings,
        dataSources(),
        {},
        errors,
        fonts_,
        input.now,
        [&](engine::PreparedReport& pages) { StampDraftWatermark(pages, input.isDraft, layouter_, errors); },
    };
    engine::PreparedReport prepared = engine::layout::prepareReport(report, environment);
    showEngineErrors(errors);
    return prepared;
}

}  // namespace pt::report
