/*
 * Owns three report queries on one database and prepares a template into pages through the engine.
 * prepareFromTemplate shows the load errors and sets "tahun". It then runs a preparation pass
 * whose step budget is derived from the active queries' total row count. For a draft the pass goes
 * through a DraftStamper; if the end-of-document callback never ran and some page was stamped, the
 * destination restarts and the report is prepared again without stamping.
 */
#include "report/report_assembly.h"

#include "engine/core/error_sink.h"
#include "engine/layout/prepare.h"
#include "engine/model/reader.h"
#include "engine/script/step_budget.h"
#include "report/draft_watermark.h"
#include "report/engine_errors.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace pt::report {

ReportObjects::ReportObjects(data::Database& database, std::unique_ptr<engine::FontLibrary> fonts,
                             MemoryBudget* memory)
    : fonts_(std::move(fonts)), memory_(memory)
{
    // All three queries share the same database and memory budget.
    for (auto& query : queries_)
        query = std::make_unique<data::ReportQuery>(database, memory_);
}

std::vector<engine::DataSource> ReportObjects::dataSources()
{
    std::vector<engine::DataSource> sources;
    // Index k becomes frxDsReport<k+1>, so query 1 is frxDsReport1.
    for (std::size_t k = 0; k < queries_.size(); ++k)
        sources.push_back({"frxDsReport" + std::to_string(k + 1), queries_[k].get()});
    return sources;
}

void ReportObjects::prepareFromTemplate(const PrepareInput& input, PageDestination& pages)
{
    prepareFromTemplate(input, loadTemplate(input.templatePath, memory_), pages);
}

void ReportObjects::prepareFromTemplate(const PrepareInput& input, LoadedTemplate loaded,
                                        PageDestination& pages)
{
    engine::ErrorSink errors = std::move(loaded.errors);
    engine::model::Report& report = loaded.report;
    // Load errors are shown on their own, before preparation adds any.
    showEngineErrors(errors);
    engine::model::setVariable(report, "tahun", input.budgetYear);

    const auto prepare = [&](engine::PageSink& out, engine::ErrorSink& errorsOfPass,
                             std::function<void()> onEndDoc) {
        engine::layout::PrepareEnvironment environment{
            input.formatSettings, dataSources(), {}, errorsOfPass, *fonts_, input.now, std::move(onEndDoc),
        };
        // Only active queries count: with 100 and 250 rows in two active queries and the third
        // inactive, rows is 350.
        std::uint64_t rows = 0;
        for (const auto& query : queries_)
            rows += query->active() ? query->recordCount() : 0;
        environment.stepBudget = engine::script::StepBudget::forDataRows(rows);
        environment.memoryBudget = memory_;
        engine::layout::prepareReport(report, environment, out);
    };
    if (input.isDraft == "0") {
        prepare(pages, errors, {});
    } else {
        // The watermark goes on each page as it passes. It belongs only to a report whose
        // preparation succeeds: after a failure the pages are made again, the same ones
        // from the same data and clock, and exported without it.
        DraftStamper stamper(pages, layouter_);
        // Set only when the engine calls the end-of-document callback, which is taken to mean the
        // preparation finished.
        bool ended = false;
        prepare(stamper, errors, [&] {
            ended = true;
            stamper.endDocument(errors);
        });
        // When nothing was stamped, the pages already sent carry no watermark and need not be made
        // again.
        if (!ended && stamper.stampedAny()) {
            pages.restart();
            engine::ErrorSink sameErrors;  // shown once, from the first preparation
            prepare(pages, sameErrors, {});
        }
    }
    // Shows the first pass's errors together with any "Duplicate name" added by endDocument.
    showEngineErrors(errors);
}

engine::PreparedReport ReportObjects::prepareFromTemplate(const PrepareInput& input)
{
    struct KeptPages final : PageDestination {
        void addPage(const engine::PreparedPage& page) override { kept.addPage(page); }
        // Restart forgets the pages kept so far, so a second pass does not append to the first
        // one's pages.
        void restart() override { kept.report.pages.clear(); }
        engine::KeepingPageSink kept;
    } pages;
    prepareFromTemplate(input, pages);
    return std::move(pages.kept.report);
}

}  // namespace pt::report
