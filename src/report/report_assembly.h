#pragma once
// The report objects of a run: the three report queries on the one connection, the data
// sources "frxDsReport1".."frxDsReport3" over them, the fonts the engine lays text out
// with, and the preparation of the template into pages.

#include "base/memory_budget.h"
#include "data/database.h"
#include "data/report_query.h"
#include "engine/core/dataset.h"
#include "engine/core/variant.h"
#include "engine/format/format_settings.h"
#include "engine/prepared/prepared_report.h"
#include "engine/text/font_library.h"
#include "engine/text/text_layouter.h"
#include "report/page_destination.h"
#include "report/report_groundwork.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace pt::report {

// What preparation reads besides the template.
struct PrepareInput {
    std::string templatePath;
    std::string budgetYear;  // the report variable "tahun"
    std::string isDraft;     // "0" or anything else (the watermark)
    const engine::FormatSettings& formatSettings;
    engine::DateTime now;  // the run's instant, local: Date, Time and Now show it
};

class ReportObjects {
public:
    // CreateReportObjects: the queries are created on `database`; nothing is opened. The
    // text is laid out with `fonts`, by default the system's. The rows of the queries, the
    // script's texts and the pictures' pixels are charged to `memory` (null: not counted).
    explicit ReportObjects(
        data::Database& database,
        std::unique_ptr<engine::FontLibrary> fonts = std::make_unique<engine::FontLibrary>(),
        MemoryBudget* memory = nullptr);
    ReportObjects(const ReportObjects&) = delete;
    ReportObjects& operator=(const ReportObjects&) = delete;

    // Report query n, 1..3.
    data::ReportQuery& query(int n) { return *queries_.at(static_cast<std::size_t>(n - 1)); }

    // "frxDsReport1".."frxDsReport3" over queries 1..3.
    std::vector<engine::DataSource> dataSources();

    // PrepareReportFromTemplate: loads the template (a missing file gives an empty
    // report; one that exists but cannot be read raises EFOpenError), sets "tahun" and
    // prepares the pages into `pages`, each as soon as it is finished; a draft's pages
    // carry the watermark when preparation succeeds. Load and preparation errors are
    // shown to the user and the run goes on with what was built.
    void prepareFromTemplate(const PrepareInput& input, PageDestination& pages);
    // The same from a template read already (input.templatePath is not read again).
    void prepareFromTemplate(const PrepareInput& input, LoadedTemplate loaded, PageDestination& pages);
    // The same, every page kept.
    engine::PreparedReport prepareFromTemplate(const PrepareInput& input);

private:
    std::array<std::unique_ptr<data::ReportQuery>, 3> queries_;
    std::unique_ptr<engine::FontLibrary> fonts_;
    MemoryBudget* memory_;
    engine::TextLayouter layouter_{*fonts_};
};

}  // namespace pt::report
