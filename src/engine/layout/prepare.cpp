#include "engine/layout/prepare.h"

#include "engine/layout/report_builder.h"

namespace pt::engine::layout {

PreparedReport prepareReport(const model::Report& report, PrepareEnvironment& env)
{
    ReportBuilder builder(report, env);
    return builder.build();
}

}  // namespace pt::engine::layout
