// Preparing a report: binding the data sources and variables, finding the aggregates,
// running the script, and one or two passes over the report pages.

#include "engine/layout/report_builder.h"

#include "base/errors.h"
#include "base/strings.h"
#include "engine/model/data_sources.h"
#include "engine/script/variant_ops.h"

#include <algorithm>
#include <exception>
#include <new>

namespace pt::engine::layout {

// Members are built in their declaration order, so `state_`, `aggregates_` and `overrides_`
// already exist when `context_` takes references to them, and `budget_` exists before
// `interpreter_` is given it.
ReportBuilder::ReportBuilder(const model::Report& report, PrepareEnvironment& env)
    : report_(report),
      env_(env),
      budget_(env.stepBudget),
      layouter_(env.fonts),
      context_(report, env.formatSettings, state_, aggregates_, overrides_),
      interpreter_(context_, budget_, env.memoryBudget),
      renderer_(interpreter_, context_, layouter_, overrides_, env.errors)
{
    state_.now = env.now;
    // Decoded picture pixels count against the environment's memory budget, alongside the
    // interpreter's own use.
    renderer_.pictures().chargePixelsTo(env.memoryBudget);
    // The callback captures `this`; `context_` is a member, so it cannot call back after the
    // builder is gone.
    context_.setEngineMethods([this](std::string_view method, const std::vector<Variant>& args) {
        return engineMethod(method, args);
    });
}

// Serves the Engine.* calls of report scripts; std::nullopt means "not handled", for an unknown
// method, wrong argument count or unknown band name.
std::optional<Variant> ReportBuilder::engineMethod(std::string_view method, const std::vector<Variant>& args)
{
    // Such calls from the main script or OnStartReport, before any report page has opened a page,
    // are left unhandled.
    if (!page_ || !cursor_.anyPage())
        return std::nullopt;
    if (equalsIgnoreCase(method, "ShowBand") && args.size() == 1) {
        const std::string name = script::toString(args[0], interpreter_.rules());
        // Bands are matched by name ignoring case; the first match prints and the search stops.
        for (const auto& band : page_->bands)
            if (equalsIgnoreCase(band->name, name)) {
                // Restoring the name keeps errors raised after ShowBand naming the object whose
                // script called it.
                const std::string saved = currentObject_;
                printBand(*band);
                currentObject_ = saved;
                return Variant();
            }
        return std::nullopt;
    }
    if (equalsIgnoreCase(method, "NewPage") && args.empty()) {
        newPage();
        return Variant();
    }
    // NewColumn opens a new page, the same as NewPage.
    if (equalsIgnoreCase(method, "NewColumn") && args.empty()) {
        newPage();
        return Variant();
    }
    return std::nullopt;
}

ReportBuilder::~ReportBuilder() = default;

void ReportBuilder::build(PageSink& pages)
{
    // A dataset check that fails stops before any script runs; its messages are already in
    // `env_.errors`.
    if (!model::checkReportDatasets(report_, env_.dataSources, env_.errors))
        return;
    try {
        if (!bindData())
            return;
        // Aggregates are registered before the script loads, so they are known when the main code
        // and OnStartReport run.
        registerAggregates();
        currentObject_.clear();
        interpreter_.loadScript(report_.scriptText, report_.scriptLanguage);
        interpreter_.runMain();
        callEvent(report_, "OnStartReport");
        if (!report_.engineOptions.printIfEmpty && reportIsEmpty())
            return;
        using Forecasting = AggregateTable::Forecasting;
        // True when some aggregate is shown ahead of the rows it sums, so its end value must be
        // recorded by an earlier pass.
        const bool ahead = aggregates_.anyAhead();
        if (recordOnly_ || report_.engineOptions.doublePass) {
            // The first pass only counts pages: it gives the same band heights and
            // breaks, without placing contents or keeping items or pages.
            state_.finalPass = false;
            // The counting pass hands its pages to `droppedPages_`, which discards each one.
            cursor_.handOverTo(&droppedPages_);
            setSketching(true);
            aggregates_.startPass(Forecasting::Record, &forecast_);
            try {
                runPass();
            } catch (const std::bad_alloc&) {
                // Out-of-memory bypasses the rerun below and reaches the outer bad_alloc handler.
                throw;
            } catch (const std::exception&) {
                // A forecast recorder reruns nothing: its own `build` logs the error to its
                // private sink and returns.
                if (recordOnly_)
                    throw;
                // A failing report shows the pages made up to the failure: the pass
                // runs again in full to stop at the same place.
                setSketching(false);
                restartPass();
                cursor_.handOverTo(&pages);
                aggregates_.startPass(Forecasting::Show, &forecast_);
                runPass();
                // The rethrow lands in the handler that logs the error and hands over the pages of
                // the rerun.
                throw;
            }
            aggregates_.endPass();
            // A recorder's result is only `forecast_`, taken over by `recordForecastApart`.
            if (recordOnly_)
                return;
            setSketching(false);
            // The first pass's page count is kept, so the final pass can show totals it has not
            // yet reached.
            numbering_.keepTotals(cursor_.pageCount());
            restartPass();
        } else if (ahead) {
            recordForecastApart();
        }
        cursor_.handOverTo(&pages);
        // After a counting pass with ahead aggregates, the forecast it recorded is shown here;
        // with none, aggregates just accumulate.
        aggregates_.startPass(ahead ? Forecasting::Show : Forecasting::None, &forecast_);
        state_.finalPass = true;
        runPass();
        // OnStopReport may still print on the last page.
        callEvent(report_, "OnStopReport");
        cursor_.finishPages();
    } catch (const PageSinkFailure& failure) {
        // A failing page sink rethrows its own error unchanged, so it is never logged as a report
        // error.
        std::rethrow_exception(failure.error);
    } catch (const std::bad_alloc&) {
        throw;  // no report is made without memory: the run fails as a whole
    } catch (const std::exception& e) {
        // An error inside an object is prefixed with its name, e.g. "Memo1: " followed by the
        // message.
        env_.errors.add(currentObject_.empty() ? std::string(e.what()) : currentObject_ + ": " + e.what());
        finishAfterError();
        return;
    }
    // Reached only after a complete run; the early returns and the error path skip it.
    if (env_.onEndDoc)
        env_.onEndDoc();
}

void ReportBuilder::finishAfterError()
{
    try {
        // Pages already made are handed over, so a failing report still shows its output up to the
        // error.
        cursor_.finishPages();
    } catch (const PageSinkFailure& failure) {
        std::rethrow_exception(failure.error);
    }
}

void ReportBuilder::setSketching(bool sketching)
{
    renderer_.setSketching(sketching);
    // While sketching, the cursor keeps no items, so pages keep their heights and breaks but carry
    // no content.
    cursor_.setKeepItems(!sketching);
}

void ReportBuilder::restartPass()
{
    // The page the counting pass left open is taken and dropped, so the final pass starts with no
    // page.
    cursor_.takePages();  // the counting pass's last page: handed nowhere
    renderer_.resetSuppression();
    // Multi-column rows filled by the counting pass must not carry over into the next pass.
    columnRows_.clear();
}

void ReportBuilder::recordForecastApart()
{
    // Its errors are the final pass's own, shown by that pass.
    ErrorSink errors;
    // The recorder reads the same data sources, variables, fonts and time, but reports to its own
    // error sink.
    PrepareEnvironment env{
        env_.formatSettings, env_.dataSources, env_.variables, errors, env_.fonts, env_.now, {},
        env_.stepBudget};
    ReportBuilder recorder(report_, env);
    recorder.recordOnly_ = true;
    // Its pages go to its own discarding sink; only the recorded forecast is kept.
    recorder.build(recorder.droppedPages_);
    forecast_ = std::move(recorder.forecast_);
}

bool ReportBuilder::bindData()
{
    // Each source with a dataset gets its own cursor, named by the source's user name.
    for (const auto& source : env_.dataSources)
        if (source.dataset)
            context_.addCursor(std::make_unique<DataCursor>(source.userName, *source.dataset));
    for (const auto& v : report_.variables)
        if (!v.isCategory)
            context_.setVariable(v.name, Variant(v.value));
    // Environment variables are set after the report's own, so a same-named one replaces the
    // template value.
    for (const auto& v : env_.variables)
        if (!v.isCategory)
            context_.setVariable(v.name, Variant(v.value));
    // Pages targeted by subreport objects are collected so `runPass` does not print them as pages
    // of their own.
    for (const auto& page : report_.pages)
        for (const auto& band : page->bands)
            for (const auto& view : band->views)
                if (view->kind == model::ViewKind::Subreport)
                    if (const model::Page* target =
                            findReportPage(report_, view->as<model::Subreport>().page))
                        subreportPages_.push_back(target);
    return true;
}

const PageBands& ReportBuilder::bandsOf(const model::Page& page)
{
    // Band trees are built once per page and cached by address; the unique_ptr keeps the returned
    // reference valid while the map grows.
    auto& slot = pageBands_[&page];
    if (!slot) {
        slot = std::make_unique<PageBands>(buildPageBands(page));
        // std::map::merge keeps entries already present, so levels found for an earlier page are
        // not replaced.
        outlineLevels_.merge(outlineLevels(page, *slot));
    }
    return *slot;
}

// Each aggregate found in a memo's expressions is tied to the data band whose rows it counts, and
// to the band that shows it.
void ReportBuilder::registerAggregatesOfBand(const model::Page& page, const PageBands& bands,
                                             const model::Band& band)
{
    for (const auto& view : band.views) {
        const model::Memo* memo = view->memo();
        if (!memo)
            continue;
        // Compile errors raised while parsing the memo name this view.
        currentObject_ = view->name;
        const script::CompiledMemo& compiled = renderer_.compiledMemo(*view, memo->text);
        for (const auto& part : compiled.parts) {
            if (!part.expr)
                continue;
            std::vector<const script::Expr*> found;
            script::collectAggregates(*part.expr, found);
            for (const script::Expr* node : found) {
                const script::AggregateInfo info = script::aggregateInfo(*node);
                const model::Band* dataBand = nullptr;
                // An explicit band name wins; the loop does not stop at a match, so with duplicate
                // names the last band counts, and an unknown name leaves no band.
                if (!info.band.empty()) {
                    for (const auto& b : page.bands)
                        if (equalsIgnoreCase(b->name, info.band))
                            dataBand = b.get();
                } else if (model::isDataBand(band.kind)) {
                    dataBand = &band;
                } else if (const DataNode* owner = ownerDataNode(bands, band)) {
                    dataBand = owner->band;
                } else if (!bands.masters.empty()) {
                    dataBand = bands.masters.front()->band;
                }
                aggregates_.add(*node, dataBand, &band);
            }
        }
    }
}

void ReportBuilder::registerAggregates()
{
    for (const auto& page : report_.pages) {
        // Invisible but printable pages are registered too, so their aggregates exist if such
        // pages print.
        if (!page->printable())
            continue;
        const PageBands& bands = bandsOf(*page);
        for (const auto& band : page->bands) {
            registerAggregatesOfBand(*page, bands, *band);
            // A Child band counts as part of the band that names it.
        }
    }
    currentObject_.clear();
}

bool ReportBuilder::reportIsEmpty()
{
    // Stays false when no master has a cursor: a report of cursor-less masters with zero row
    // counts is never treated as empty.
    bool anyData = false;
    for (const auto& page : report_.pages) {
        if (!page->printable() || !page->visible)
            continue;
        for (const auto& master : bandsOf(*page).masters) {
            if (DataCursor* c = cursorOf(*master->band)) {
                anyData = true;
                // Any master with a nonempty cursor, or with a positive row count and no cursor,
                // makes the report non-empty.
                if (!c->isEmpty())
                    return false;
            } else if (master->band->rowCount > 0) {
                return false;
            }
        }
    }
    return anyData;
}

void ReportBuilder::runPass()
{
    // Each pass restarts page numbers and the page counter, so both passes number pages alike.
    state_.page = 0;
    numbering_.startPass();
    for (const auto& page : report_.pages) {
        if (!page->printable() || !page->visible)
            continue;
        // Subreport target pages print only through their subreport objects.
        if (std::find(subreportPages_.begin(), subreportPages_.end(), page.get()) != subreportPages_.end())
            continue;
        printReportPage(*page);
    }
}

void ReportBuilder::printReportPage(const model::Page& page)
{
    page_ = &page;
    bands_ = &bandsOf(page);
    firstPage_ = true;
    PageArea area;
    // Template sizes are in millimetres; e.g. 210 mm paper with 10 mm margins each side gives a
    // 190 mm body width in pixels.
    area.left = page.leftMargin * kPxPerMm;
    area.top = page.topMargin * kPxPerMm;
    area.width = (page.paperWidth - page.leftMargin - page.rightMargin) * kPxPerMm;
    area.bottom = (page.paperHeight - page.bottomMargin) * kPxPerMm;
    area.columns = std::max(1, page.columns);
    // Two columns with no column width set get 95 mm each from that 190 mm body.
    area.columnWidth = area.columns > 1
                           ? (page.columnWidth > 0 ? page.columnWidth * kPxPerMm : area.width / area.columns)
                           : area.width;
    for (double position : page.columnPositions)
        area.columnPositions.push_back(position * kPxPerMm);
    // The page and column footers' heights are reserved, so the body stops above them.
    area.footerReserve = 0;
    if (bands_->pageFooter)
        area.footerReserve += bandHeight(*bands_->pageFooter);
    if (bands_->columnFooter)
        area.footerReserve += bandHeight(*bands_->columnFooter);
    cursor_.setArea(std::move(area));

    // Renumbering waits for the next page and is skipped for the report's first page and for a
    // page that continues the previous one.
    if (page.resetPageNumbers && cursor_.anyPage() && !page.printOnPreviousPage)
        numbering_.setRestartPending(true);
    const std::string& pageSource = page.dataSetName.empty() ? page.dataSet : page.dataSetName;
    DataCursor* pageCursor = pageSource.empty() ? nullptr : context_.cursor(pageSource);
    if (!pageCursor) {
        printPageBody();
        return;
    }
    // The body prints once per row of the page's dataset, each starting a new page with the title
    // again; an empty dataset prints nothing.
    for (pageCursor->first(); !pageCursor->eof(); pageCursor->next()) {
        pageCursor->rememberRow();
        firstPage_ = true;
        printPageBody();
    }
}

void ReportBuilder::printPageBody()
{
    const PageBands& bands = *bands_;
    // OnBeforePrint runs before the page opens, so its changes apply to this printing.
    callEvent(*page_, "OnBeforePrint");
    // Continuing applies only to the first body of a report page that follows another.
    if (page_->printOnPreviousPage && cursor_.anyPage() && firstPage_) {
        // Continue below what the previous report page left on its last page.
        firstPage_ = false;
        const double top = cursor_.area().top;
        cursor_.setContentTop(top);
        cursor_.setColumnTop(top);
        // The cursor moves at least to the area top, staying below what the previous report page
        // printed.
        cursor_.moveTo(std::max(cursor_.y(), top));
        syncState();
        if (bands.reportTitle)
            printBand(*bands.reportTitle);
    } else {
        startPage();
    }
    for (const auto& master : bands.masters)
        dataBands_.print(*master);
    printSummary();
    // The body's last page is closed as the last, which decides how its page footer prints.
    endPage(true);
}

void ReportBuilder::syncState()
{
    // Script positions are relative to the printable area's top: e.g. top 40 and cursor 140 give
    // CurY 100.
    state_.curY = cursor_.y() - cursor_.area().top;
    state_.pageHeight = cursor_.bottomLimit() - cursor_.area().top;
}

void ReportBuilder::callEvent(const model::ObjectBase& object, std::string_view event)
{
    const std::string routine = object.event(event);
    // An event with no routine, or naming one the script lacks, is silently skipped.
    if (routine.empty() || !interpreter_.hasRoutine(routine))
        return;
    interpreter_.callEvent(routine, object.name);
}

}  // namespace pt::engine::layout
