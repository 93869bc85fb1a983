#include "engine/layout/prepare.h"

#include "engine/layout/report_builder.h"

#include <cstdio>
#include <string>

namespace pt::engine::layout {

PreparedReport prepareReport(const model::Report& report, PrepareEnvironment& env)
{
    ReportBuilder builder(report, env);
    PreparedReport pages = builder.build();
    for (char32_t cp : env.fonts.takeUncovered()) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
        env.errors.add(std::string("No installed font has the character ") + code +
                       "; it is shown as a replacement mark");
    }
    return pages;
}

}  // namespace pt::engine::layout
