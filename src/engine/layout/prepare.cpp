/*
 * Runs a ReportBuilder over the report into the sink, then reports each character no installed
 * font covered; the overload without a sink keeps every page and returns them.
 */
#include "engine/layout/prepare.h"

#include "engine/layout/report_builder.h"

#include <cstdio>
#include <string>
#include <utility>

namespace pt::engine::layout {

void prepareReport(const model::Report& report, PrepareEnvironment& env, PageSink& pages)
{
    ReportBuilder(report, env).build(pages);
    for (char32_t cp : env.fonts.takeUncovered()) {
        char code[16];
        // Example: code point 0x41 becomes U+0041; larger ones print all their hex digits.
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
        env.errors.add(std::string("No installed font has the character ") + code +
                       "; it is shown as a replacement mark");
    }
}

PreparedReport prepareReport(const model::Report& report, PrepareEnvironment& env)
{
    KeepingPageSink pages;
    prepareReport(report, env, pages);
    return std::move(pages.report);
}

}  // namespace pt::engine::layout
