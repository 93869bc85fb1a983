#pragma once
// The band engine: walks the report pages of a template, iterates the data bands over
// their data sources, opens and closes groups, places every band on the page and
// breaks pages and columns when a band does not fit.

#include "engine/layout/aggregate_table.h"
#include "engine/layout/band_tree.h"
#include "engine/layout/prepare.h"
#include "engine/layout/report_context.h"
#include "engine/layout/view_renderer.h"
#include "engine/script/interpreter.h"
#include "engine/text/text_layouter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pt::engine::layout {

class ReportBuilder {
public:
    static constexpr double kEpsilon = 0.01;  // px: positions closer than this are equal
    // Steps of the preparation budget: a data row and a laid-out text line take one, a
    // new page a thousand. A listing of a million rows of four memos (20,000 pages)
    // spends about 25 million of the 50 million; a band repeated without end stops
    // after some 45,000 pages.
    static constexpr std::uint64_t kStepsPerPage = 1000;

    ReportBuilder(const model::Report& report, PrepareEnvironment& env);
    ~ReportBuilder();

    PreparedReport build();

private:
    struct RenderedBand {
        std::vector<RenderedView> views;
        double height = 0;
    };
    // Where the engine writes on the current page, in px from the paper's top-left.
    struct PageFrame {
        const model::Page* page = nullptr;
        const PageBands* bands = nullptr;
        double left = 0, top = 0, width = 0, bottom = 0;  // printable area
        double footerReserve = 0;
        double contentTop = 0;  // below the page's headers
        double columnTop = 0;
        int column = 0, columns = 1;
        double columnWidth = 0;
        bool firstPage = true;
    };
    // A data band being iterated, for headers reprinted on a new page.
    struct ActiveData {
        const DataNode* node = nullptr;
        DataCursor* cursor = nullptr;
        bool headerPrinted = false;
        std::size_t openGroups = 0;
        int line = 0;
    };
    // Where a KeepTogether section began.
    struct KeepMark {
        std::size_t page = 0;
        std::size_t item = 0;
        double y = 0;
    };

    bool bindData();
    void registerAggregates();
    void registerAggregatesOfBand(const model::Page& page, const PageBands& bands, const model::Band& band);
    bool reportIsEmpty();
    void runPass();
    void printReportPage(const model::Page& page);
    void printPageBody();
    const PageBands& bandsOf(const model::Page& page);

    void startPage();
    void endPage(bool lastPage);
    void newPage();
    double bottomLimit() const { return frame_.bottom - frame_.footerReserve; }
    double columnOffset() const;
    bool pageHasContent() const { return curY_ > frame_.contentTop + 0.01; }

    bool bandVisible(const model::Band& band) const;
    double bandHeight(const model::Band& band) const;
    RenderedBand renderBand(const model::Band& band, double width, bool withEvents = true);
    void emitBand(const model::Band& band, RenderedBand& rendered, double x, double y, double width);
    bool printBand(const model::Band& band, double widthOverride = 0);
    void emitSplit(const model::Band& band, RenderedBand& rendered, double x);
    void clipBand(RenderedBand& rendered, double height);
    void breakPageFor(const model::Band& band);
    void printChild(const model::Band& band);
    void printSubreports(const RenderedBand& rendered, double bandTop, double bandLeft);
    void printPageFooter(bool lastPage);
    void printOverlays(bool onTop);
    void printFreeObjects();
    void printSummary();

    bool printDataNode(const DataNode& node);
    void printDataRow(const DataNode& node, ActiveData& active);
    void printDetails(const DataNode& node);
    bool detailsEmpty(const DataNode& node);
    DataCursor* cursorOf(const model::Band& band);
    bool filterPasses(const model::Band& band);
    void closeGroups(ActiveData& active, std::size_t downTo);
    void reprintHeaders();
    void restartPageNumbers();
    void numberPage();
    std::vector<int> sectionTotals() const;

    void callEvent(const model::ObjectBase& object, std::string_view event);
    std::optional<Variant> engineMethod(std::string_view method, const std::vector<Variant>& args);
    void syncState();

    const model::Report& report_;
    PrepareEnvironment& env_;
    script::StepBudget budget_;  // shared with the interpreter
    TextLayouter layouter_;
    RunState state_;
    AggregateTable aggregates_;
    PropertyOverrides overrides_;
    ReportContext context_;
    script::Interpreter interpreter_;
    ViewRenderer renderer_;

    std::map<const model::Page*, std::unique_ptr<PageBands>> pageBands_;
    std::vector<const model::Page*> subreportPages_;
    PreparedReport out_;
    PageFrame frame_;
    double curY_ = 0;
    double xOffset_ = 0;  // subreports print shifted by their object's left
    bool startingPage_ = false;
    std::vector<ActiveData*> active_;
    std::vector<KeepMark> keepMarks_;
    std::string currentObject_;  // named in preparation errors
    const model::Band* lastPrintedBand_ = nullptr;
    // The band whose lack of room opens the next page: it prints there itself, so it
    // is not among the headers printed again.
    const model::Band* breakingBand_ = nullptr;
    double lastBandTop_ = 0;
    // The row of a multi-column data band being filled.
    struct BandColumns {
        const model::Band* band = nullptr;
        std::size_t page = 0;
        int column = 0;
        double top = 0, bottom = 0;
    };
    BandColumns bandColumns_;
    int bandDepth_ = 0;
    // Page numbers restart where ResetPageNumbers says; TotalPages# is the length of
    // the page's numbering section, known after the first of two passes.
    struct Numbering {
        std::vector<std::size_t> sectionStarts{0};  // page indexes
        std::vector<int> totals;                    // per page, from the first pass
        bool resetPending = false;
    };
    Numbering numbering_;
    std::vector<const model::Page*> subreportStack_;
};

}  // namespace pt::engine::layout
