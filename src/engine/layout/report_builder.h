#pragma once
// The band engine: walks the report pages of a template, iterates the data bands over
// their data sources, opens and closes groups, places every band on the page and
// breaks pages and columns when a band does not fit.

#include "engine/layout/aggregate_table.h"
#include "engine/layout/band_column_row.h"
#include "engine/layout/band_splitter.h"
#include "engine/layout/band_tree.h"
#include "engine/layout/data_band_walker.h"
#include "engine/layout/outline_entries.h"
#include "engine/layout/page_cursor.h"
#include "engine/layout/page_numbering.h"
#include "engine/layout/prepare.h"
#include "engine/layout/rendered_band.h"
#include "engine/layout/report_context.h"
#include "engine/layout/view_renderer.h"
#include "engine/script/interpreter.h"
#include "engine/text/text_layouter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pt::engine::layout {

class ReportBuilder : private DataBandHost {
public:
    static constexpr double kEpsilon = PageCursor::kEpsilon;
    // Steps of the preparation budget: a data row and a laid-out text line take one, a
    // new page a thousand. A listing of a million rows of four memos (20,000 pages)
    // spends about 25 million of the 50 million; a band repeated without end stops
    // after some 45,000 pages.
    static constexpr std::uint64_t kStepsPerPage = 1000;

    ReportBuilder(const model::Report& report, PrepareEnvironment& env);
    ~ReportBuilder() override;

    // Hands every finished page to `pages`.
    void build(PageSink& pages);

private:
    void finishAfterError();  // the pages built before the error are handed over
    bool bindData();
    void registerAggregates();
    void registerAggregatesOfBand(const model::Page& page, const PageBands& bands, const model::Band& band);
    bool reportIsEmpty();
    // Records what the aggregates shown ahead of their rows end with, in a pass of a
    // builder of its own: scripts and properties start as a single pass finds them.
    void recordForecastApart();
    void runPass();
    // The first of two passes only counts pages and band heights.
    void setSketching(bool sketching);
    void restartPass();  // pages and repeated values start anew
    void printReportPage(const model::Page& page);
    void printPageBody();
    const PageBands& bandsOf(const model::Page& page);

    // `lifted`: where the section kept together that moves onto the new page began.
    void startPage(const std::optional<PageMark>& lifted = {});
    void endPage(bool lastPage);
    PreparedPage blankPage() const;

    bool bandVisible(const model::Band& band) const;
    double bandHeight(const model::Band& band) const;
    // Evaluates a band's objects and its height; with events, OnAfterCalcHeight may then
    // give it another height (`height` gives it that one, with no event).
    RenderedBand renderBand(const model::Band& band, double width, bool withEvents = true,
                            std::optional<double> height = std::nullopt);
    void afterCalcHeight(const model::Band& band, RenderedBand& rendered, double width);
    void emitBand(const model::Band& band, RenderedBand& rendered, double x, double y, double width);
    bool printBand(const model::Band& band, double widthOverride);
    void emitSplit(const model::Band& band, RenderedBand& rendered, double x);
    void breakPageFor(const model::Band& band);
    void printChild(const model::Band& band);
    void printSubreports(const RenderedBand& rendered, double bandTop, double bandLeft);
    void printPageFooter(bool lastPage);
    void printOverlays(bool onTop);
    void printFreeObjects();
    void printSummary();

    // The data band walker's host.
    DataCursor* cursorOf(const model::Band& band) override;
    bool rowPasses(const model::Band& band) override;
    Variant groupValue(const model::Band& header) override;
    void setLine(int line) override;
    bool printBand(const model::Band& band) override;
    bool printRow(const model::Band& band) override;
    bool openColumnCell(const model::Band& band) override;
    void closeColumnCell(const model::Band& band) override;
    void newPage() override;
    void newGroupPage(bool restartNumbers) override;
    void restartPageNumbers() override;

    void reprintHeaders(const std::optional<PageMark>& lifted);
    // The document outline's entry of a band with an outline text that prints at `top`.
    void addOutlineEntry(const model::Band& band, double top);
    void showNumber(PageNumbering::Number number);

    void callEvent(const model::ObjectBase& object, std::string_view event);
    std::optional<Variant> engineMethod(std::string_view method, const std::vector<Variant>& args);
    void syncState();

    const model::Report& report_;
    PrepareEnvironment& env_;
    script::StepBudget budget_;  // shared with the interpreter
    TextLayouter layouter_;
    RunState state_;
    AggregateTable aggregates_;
    AggregateForecast forecast_;
    bool recordOnly_ = false;  // a builder that only records the forecast
    PropertyOverrides overrides_;
    ReportContext context_;
    script::Interpreter interpreter_;
    ViewRenderer renderer_;

    std::map<const model::Page*, std::unique_ptr<PageBands>> pageBands_;
    std::map<const model::Band*, int> outlineLevels_;  // of the pages' bands
    std::vector<const model::Page*> subreportPages_;
    PageCursor cursor_;
    // Where the pages of a pass that only counts them go.
    struct DroppingPageSink final : PageSink {
        void addPage(const PreparedPage&) override {}
    } droppedPages_;
    PageNumbering numbering_;
    // The report page printing and its bands (a subreport's while it prints).
    const model::Page* page_ = nullptr;
    const PageBands* bands_ = nullptr;
    bool firstPage_ = true;  // of the report page: its title still to print
    double xOffset_ = 0;     // subreports print shifted by their object's left
    bool startingPage_ = false;
    DataBandWalker dataBands_{*this, cursor_};
    std::string currentObject_;  // named in preparation errors
    // What the items of a band printing are to the document structure; a child band
    // prints as part of the band that names it.
    BandRole roleOf(const model::Band& band) const;
    BandRole childRole_ = BandRole::Other;
    std::uint32_t bandPrints_ = 0;
    // The band whose lack of room opens the next page: it prints there itself, so it
    // is not among the headers printed again.
    const model::Band* breakingBand_ = nullptr;
    // The rows of multi-column data bands being filled, and the cell printing: bands
    // other than the page's own print in it, at its width.
    struct ColumnCell {
        double offset = 0;  // px from the column's left
        double width = 0;   // 0: the column's width
    };
    std::map<const model::Band*, BandColumnRow> columnRows_;
    ColumnCell cell_;
    std::vector<ColumnCell> outerCells_;  // of the bands the cell printing is nested in
    Sheet sheet() const { return {cursor_.pageIndex(), cursor_.column()}; }
    // The header printing again at the top of a new page: its showing goes on.
    const model::Band* reprinting_ = nullptr;
    double lastBandTop_ = 0;
    int bandDepth_ = 0;
    std::vector<const model::Page*> subreportStack_;
};

}  // namespace pt::engine::layout
