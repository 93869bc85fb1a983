#include "engine/layout/report_builder.h"

#include "base/errors.h"
#include "base/strings.h"
#include "engine/model/data_sources.h"
#include "engine/script/variant_ops.h"

#include <algorithm>

namespace pt::engine::layout {

namespace {

constexpr double kEpsilon = 0.01;

bool isDataKind(model::BandKind kind)
{
    return model::isDataBand(kind);
}

void offsetTextLines(std::vector<TextLine>& lines, double dx, double dy)
{
    for (auto& line : lines) {
        line.baseline += dy;
        line.left += dx;
        for (auto& run : line.runs)
            for (auto& g : run.glyphs) {
                g.x += dx;
                g.y += dy;
            }
    }
}

// Moves an item already laid out on one page to another place.
void offsetItem(PreparedItem& item, double dx, double dy)
{
    item.box.x += dx;
    item.box.y += dy;
    std::visit(
        [&](auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, TextContent>) {
                offsetTextLines(c.lines, dx, dy);
            } else if constexpr (std::is_same_v<T, LineContent>) {
                c.from.x += dx; c.from.y += dy;
                c.to.x += dx; c.to.y += dy;
            } else if constexpr (std::is_same_v<T, PictureContent>) {
                c.placement.x += dx;
                c.placement.y += dy;
            } else if constexpr (std::is_same_v<T, BarcodeContent>) {
                for (auto& r : c.bars) { r.x += dx; r.y += dy; }
                for (auto& h : c.hexagons) { h.center.x += dx; h.center.y += dy; }
                for (auto& r : c.rings) { r.center.x += dx; r.center.y += dy; }
                offsetTextLines(c.textLines, dx, dy);
            }
        },
        item.content);
}

}  // namespace

ReportBuilder::ReportBuilder(const model::Report& report, PrepareEnvironment& env)
    : report_(report),
      env_(env),
      layouter_(env.fonts),
      context_(report, env.formatSettings, state_, aggregates_, overrides_),
      interpreter_(context_),
      renderer_(report, interpreter_, context_, layouter_, overrides_)
{
    state_.now = env.now;
    context_.setEngineMethods([this](std::string_view method, const std::vector<Variant>& args) {
        return engineMethod(method, args);
    });
}

std::optional<Variant> ReportBuilder::engineMethod(std::string_view method, const std::vector<Variant>& args)
{
    if (!frame_.page || out_.pages.empty())
        return std::nullopt;
    if (equalsIgnoreCase(method, "ShowBand") && args.size() == 1) {
        const std::string name = script::toString(args[0], interpreter_.rules());
        for (const auto& band : frame_.page->bands)
            if (equalsIgnoreCase(band->name, name)) {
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
    if (equalsIgnoreCase(method, "NewColumn") && args.empty()) {
        newPage();
        return Variant();
    }
    return std::nullopt;
}

ReportBuilder::~ReportBuilder() = default;

PreparedReport ReportBuilder::build()
{
    if (!model::checkReportDatasets(report_, env_.dataSources, env_.errors))
        return {};
    try {
        if (!bindData())
            return {};
        registerAggregates();
        currentObject_.clear();
        interpreter_.loadScript(report_.scriptText, report_.scriptLanguage);
        interpreter_.runMain();
        callEvent(report_, "OnStartReport");
        if (!report_.engineOptions.printIfEmpty && reportIsEmpty())
            return {};
        if (report_.engineOptions.doublePass) {
            state_.finalPass = false;
            runPass();
            state_.totalPages = int(out_.pages.size());
            out_.pages.clear();
            aggregates_.resetAll();
            renderer_.resetSuppression();
        }
        state_.finalPass = true;
        runPass();
        callEvent(report_, "OnStopReport");
    } catch (const pt::Exception& e) {
        env_.errors.add(currentObject_.empty() ? std::string(e.what()) : currentObject_ + ": " + e.what());
        return std::move(out_);
    } catch (const std::exception& e) {
        env_.errors.add(currentObject_.empty() ? std::string(e.what()) : currentObject_ + ": " + e.what());
        return std::move(out_);
    }
    if (env_.onEndDoc)
        env_.onEndDoc(out_);
    return std::move(out_);
}

bool ReportBuilder::bindData()
{
    for (const auto& source : env_.dataSources)
        if (source.dataset)
            context_.addCursor(std::make_unique<DataCursor>(source.userName, *source.dataset));
    for (const auto& v : report_.variables)
        if (!v.isCategory)
            context_.setVariable(v.name, Variant(v.value));
    for (const auto& v : env_.variables)
        if (!v.isCategory)
            context_.setVariable(v.name, Variant(v.value));
    for (const auto& page : report_.pages)
        for (const auto& band : page->bands)
            for (const auto& view : band->views)
                if (view->kind == model::ViewKind::Subreport)
                    if (model::Page* target = const_cast<model::Report&>(report_).findPage(
                            view->as<model::Subreport>().page))
                        subreportPages_.push_back(target);
    return true;
}

const PageBands& ReportBuilder::bandsOf(const model::Page& page)
{
    auto& slot = pageBands_[&page];
    if (!slot)
        slot = std::make_unique<PageBands>(buildPageBands(page));
    return *slot;
}

void ReportBuilder::registerAggregatesOfBand(const model::Page& page, const PageBands& bands,
                                             const model::Band& band)
{
    for (const auto& view : band.views) {
        const model::Memo* memo = view->memo();
        if (!memo)
            continue;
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
                if (!info.band.empty()) {
                    for (const auto& b : page.bands)
                        if (equalsIgnoreCase(b->name, info.band))
                            dataBand = b.get();
                } else if (isDataKind(band.kind)) {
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
    bool anyData = false;
    for (const auto& page : report_.pages) {
        if (!page->printable() || !page->visible)
            continue;
        for (const auto& master : bandsOf(*page).masters) {
            if (DataCursor* c = cursorOf(*master->band)) {
                anyData = true;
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
    state_.page = 0;
    for (const auto& page : report_.pages) {
        if (!page->printable() || !page->visible)
            continue;
        if (std::find(subreportPages_.begin(), subreportPages_.end(), page.get()) != subreportPages_.end())
            continue;
        printReportPage(*page);
    }
}

void ReportBuilder::printReportPage(const model::Page& page)
{
    frame_ = PageFrame{};
    frame_.page = &page;
    frame_.bands = &bandsOf(page);
    frame_.left = page.leftMargin * kPxPerMm;
    frame_.top = page.topMargin * kPxPerMm;
    frame_.width = (page.paperWidth - page.leftMargin - page.rightMargin) * kPxPerMm;
    frame_.bottom = (page.paperHeight - page.bottomMargin) * kPxPerMm;
    frame_.columns = std::max(1, page.columns);
    frame_.columnWidth = frame_.columns > 1
                             ? (page.columnWidth > 0 ? page.columnWidth * kPxPerMm : frame_.width / frame_.columns)
                             : frame_.width;
    frame_.footerReserve = 0;
    if (frame_.bands->pageFooter)
        frame_.footerReserve += bandHeight(*frame_.bands->pageFooter);
    if (frame_.bands->columnFooter)
        frame_.footerReserve += bandHeight(*frame_.bands->columnFooter);

    const std::string& pageSource = page.dataSetName.empty() ? page.dataSet : page.dataSetName;
    DataCursor* pageCursor = pageSource.empty() ? nullptr : context_.cursor(pageSource);
    if (!pageCursor) {
        printPageBody();
        return;
    }
    for (pageCursor->first(); !pageCursor->eof(); pageCursor->next()) {
        pageCursor->rememberRow();
        frame_.firstPage = true;
        printPageBody();
    }
}

void ReportBuilder::printPageBody()
{
    const PageBands& bands = *frame_.bands;
    callEvent(*frame_.page, "OnBeforePrint");
    if (frame_.page->printOnPreviousPage && !out_.pages.empty() && frame_.firstPage) {
        // Continue below what the previous report page left on its last page.
        frame_.firstPage = false;
        frame_.contentTop = frame_.top;
        frame_.columnTop = frame_.top;
        curY_ = std::max(curY_, frame_.top);
        syncState();
        if (bands.reportTitle)
            printBand(*bands.reportTitle);
    } else {
        startPage();
    }
    for (const auto& master : bands.masters)
        printDataNode(*master);
    printSummary();
    endPage(true);
}

double ReportBuilder::columnOffset() const
{
    if (frame_.columns <= 1)
        return 0;
    const model::Page& page = *frame_.page;
    if (std::size_t(frame_.column) < page.columnPositions.size())
        return page.columnPositions[frame_.column] * kPxPerMm;
    return frame_.column * frame_.columnWidth;
}

void ReportBuilder::syncState()
{
    state_.curY = curY_ - frame_.top;
    state_.pageHeight = bottomLimit() - frame_.top;
}

void ReportBuilder::startPage()
{
    const model::Page& page = *frame_.page;
    PreparedPage prepared;
    prepared.paperWidth = page.paperWidth;
    prepared.paperHeight = page.paperHeight;
    prepared.leftMargin = page.leftMargin;
    prepared.topMargin = page.topMargin;
    prepared.rightMargin = page.rightMargin;
    prepared.bottomMargin = page.bottomMargin;
    prepared.landscape = page.orientation == model::Orientation::Landscape;
    prepared.background = page.fill.backColor;
    prepared.font = page.font;
    out_.pages.push_back(std::move(prepared));
    ++state_.page;
    curY_ = frame_.top;
    frame_.column = 0;
    syncState();

    startingPage_ = true;
    if (!page.backPicture.bytes.empty()) {
        // The page's background picture covers the whole paper, beneath everything.
        try {
            const DecodedPicture picture = decodePicture(page.backPicture.bytes);
            PreparedItem back;
            back.name = page.name;
            back.box = {0, 0, page.paperWidth * kPxPerMm, page.paperHeight * kPxPerMm};
            back.content = makePictureContent(picture, back.box, PictureFit{true, false, false});
            out_.pages.back().items.push_back(std::move(back));
        } catch (const PictureError&) {
            // A background we cannot read leaves the page plain.
        }
    }
    if (page.frame.any()) {
        PreparedItem border;
        border.name = page.name;
        border.box = {frame_.left, frame_.top, frame_.width, frame_.bottom - frame_.top};
        border.frame = page.frame;
        border.content = TextContent{};
        out_.pages.back().items.push_back(std::move(border));
    }
    printOverlays(false);
    printFreeObjects();
    const PageBands& bands = *frame_.bands;
    const bool first = frame_.firstPage;
    // The report title is content: a band that does not fit below it moves on.
    std::optional<double> titleTop;
    if (first && bands.reportTitle && page.titleBeforeHeader) {
        titleTop = curY_;
        printBand(*bands.reportTitle);
    }
    if (bands.pageHeader && !(state_.page == 1 && !bands.pageHeader->printOnFirstPage))
        printBand(*bands.pageHeader);
    if (first && bands.reportTitle && !page.titleBeforeHeader) {
        titleTop = curY_;
        printBand(*bands.reportTitle);
    }
    frame_.firstPage = false;
    frame_.columnTop = curY_;
    if (bands.columnHeader)
        printBand(*bands.columnHeader);
    reprintHeaders();
    startingPage_ = false;
    frame_.contentTop = titleTop ? *titleTop : curY_;
    syncState();
}

void ReportBuilder::reprintHeaders()
{
    for (ActiveData* a : active_) {
        const DataNode& node = *a->node;
        if (a->headerPrinted && node.header && node.header->reprintOnNewPage)
            printBand(*node.header);
        for (std::size_t g = 0; g < a->openGroups && g < node.groups.size(); ++g)
            if (node.groups[g].header->reprintOnNewPage)
                printBand(*node.groups[g].header);
    }
}

void ReportBuilder::endPage(bool lastPage)
{
    const PageBands& bands = *frame_.bands;
    startingPage_ = true;
    if (bands.columnFooter)
        printBand(*bands.columnFooter);
    printPageFooter(lastPage);
    printOverlays(true);
    startingPage_ = false;
}

void ReportBuilder::printPageFooter(bool lastPage)
{
    const model::Band* footer = frame_.bands->pageFooter;
    if (!footer || !bandVisible(*footer))
        return;
    if (lastPage && !footer->printOnLastPage)
        return;
    if (state_.page == 1 && !footer->printOnFirstPage && !lastPage)
        return;
    currentObject_ = footer->name;
    RenderedBand rendered = renderBand(*footer, frame_.width);
    const double y = frame_.bottom - rendered.height;
    emitBand(*footer, rendered, frame_.left, y, frame_.width);
    aggregates_.resetAfter(*footer);
}

void ReportBuilder::printOverlays(bool onTop)
{
    for (const model::Band* overlay : frame_.bands->overlays) {
        if (overlay->printOnTop != onTop || !bandVisible(*overlay))
            continue;
        currentObject_ = overlay->name;
        RenderedBand rendered = renderBand(*overlay, frame_.width);
        emitBand(*overlay, rendered, frame_.left, frame_.top, frame_.width);
    }
}

void ReportBuilder::printFreeObjects()
{
    auto& items = out_.pages.back().items;
    for (const auto& view : frame_.page->views) {
        currentObject_ = view->name;
        auto rendered = renderer_.render(*view);
        if (!rendered || rendered->subreport)
            continue;
        rendered->item.box = rendered->geometry.box;
        rendered->item.box.x += frame_.left;
        rendered->item.box.y += frame_.top;
        renderer_.finish(*rendered);
        items.push_back(std::move(rendered->item));
    }
}

void ReportBuilder::printSummary()
{
    const model::Band* summary = frame_.bands->reportSummary;
    if (!summary)
        return;
    if (!summary->printAtBottom) {
        printBand(*summary);
        return;
    }
    if (!bandVisible(*summary))
        return;
    currentObject_ = summary->name;
    RenderedBand rendered = renderBand(*summary, frame_.width);
    if (curY_ + rendered.height > bottomLimit() + kEpsilon) {
        newPage();
        rendered = renderBand(*summary, frame_.width);
    }
    curY_ = std::max(curY_, bottomLimit() - rendered.height);
    emitBand(*summary, rendered, frame_.left, curY_, frame_.width);
    curY_ += rendered.height;
    printChild(*summary);
}

void ReportBuilder::newPage()
{
    if (frame_.columns > 1 && frame_.column + 1 < frame_.columns) {
        startingPage_ = true;
        if (frame_.bands->columnFooter)
            printBand(*frame_.bands->columnFooter);
        ++frame_.column;
        curY_ = frame_.columnTop;
        if (frame_.bands->columnHeader)
            printBand(*frame_.bands->columnHeader);
        startingPage_ = false;
        frame_.contentTop = curY_;
        syncState();
        return;
    }
    // A KeepTogether section that began on this page moves to the next one whole.
    const std::size_t pageIndex = out_.pages.size() - 1;
    const KeepMark* outer = nullptr;
    for (const auto& mark : keepMarks_)
        if (mark.page == pageIndex && mark.y > frame_.contentTop + kEpsilon) {
            outer = &mark;
            break;
        }
    if (!outer) {
        endPage(false);
        startPage();
        return;
    }
    const KeepMark from = *outer;
    auto& oldItems = out_.pages.back().items;
    std::vector<PreparedItem> carried(std::make_move_iterator(oldItems.begin() + std::ptrdiff_t(from.item)),
                                      std::make_move_iterator(oldItems.end()));
    oldItems.erase(oldItems.begin() + std::ptrdiff_t(from.item), oldItems.end());
    const double carriedHeight = curY_ - from.y;
    curY_ = from.y;
    endPage(false);
    startPage();
    auto& items = out_.pages.back().items;
    const std::size_t base = items.size();
    const double dy = curY_ - from.y;
    for (auto& item : carried) {
        offsetItem(item, 0, dy);
        items.push_back(std::move(item));
    }
    for (auto& mark : keepMarks_)
        if (mark.page == pageIndex && mark.item >= from.item) {
            mark.page = out_.pages.size() - 1;
            mark.item = base + (mark.item - from.item);
            mark.y += dy;
        }
    curY_ += carriedHeight;
    syncState();
}

bool ReportBuilder::bandVisible(const model::Band& band) const
{
    if (const Variant* v = overrides_.find(band, "Visible"))
        return script::toBoolean(*v, interpreter_.rules());
    return band.visible;
}

double ReportBuilder::bandHeight(const model::Band& band) const
{
    if (const Variant* v = overrides_.find(band, "Height"))
        return script::toDouble(*v, interpreter_.rules());
    return band.height;
}

ReportBuilder::RenderedBand ReportBuilder::renderBand(const model::Band& band, double width)
{
    RenderedBand out;
    std::vector<PlacedObject> geometry;
    for (const auto& view : band.views) {
        currentObject_ = view->name;
        callEvent(*view, "OnBeforePrint");
        if (auto rendered = renderer_.render(*view)) {
            geometry.push_back(rendered->geometry);
            out.views.push_back(std::move(*rendered));
        }
    }
    currentObject_ = band.name;
    alignHorizontally(geometry, width);
    out.height = stretchBand(geometry, bandHeight(band), band.stretched);
    for (std::size_t i = 0; i < geometry.size(); ++i)
        out.views[i].geometry = geometry[i];
    return out;
}

void ReportBuilder::emitBand(const model::Band& band, RenderedBand& rendered, double x, double y, double width)
{
    auto& items = out_.pages.back().items;
    if (!band.fill.backColor.isNone() || band.frame.any()) {
        PreparedItem background;
        background.name = band.name;
        background.box = {x, y, width, rendered.height};
        background.fill = band.fill.backColor;
        background.frame = band.frame;
        background.content = TextContent{};
        items.push_back(std::move(background));
    }
    for (auto& view : rendered.views) {
        if (view.subreport)
            continue;
        view.item.box = view.geometry.box;
        view.item.box.x += x;
        view.item.box.y += y;
        currentObject_ = view.item.name;
        renderer_.finish(view);
        items.push_back(view.item);
    }
}

bool ReportBuilder::printBand(const model::Band& band, double widthOverride)
{
    // Child bands naming each other in a ring, or a script showing the band that is
    // printing, would never end.
    constexpr int kMaxNesting = 64;
    struct Nesting {
        int& depth;
        explicit Nesting(int& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    } nesting(bandDepth_);
    if (bandDepth_ > kMaxNesting)
        throw pt::Exception("Bands nest too deeply at " + band.name);
    currentObject_ = band.name;
    if (!bandVisible(band)) {
        if (band.printChildIfInvisible)
            printChild(band);
        return false;
    }
    callEvent(band, "OnBeforePrint");
    if (!bandVisible(band)) {
        if (band.printChildIfInvisible)
            printChild(band);
        return false;
    }
    const bool fullWidth = band.kind == model::BandKind::ReportTitle ||
                           band.kind == model::BandKind::ReportSummary ||
                           band.kind == model::BandKind::PageHeader || band.kind == model::BandKind::PageFooter;
    const double width = widthOverride > 0 ? widthOverride : fullWidth ? frame_.width : frame_.columnWidth;
    RenderedBand rendered = renderBand(band, width);
    const bool fits = startingPage_ || curY_ + rendered.height <= bottomLimit() + kEpsilon;
    const bool canBreak = pageHasContent() || frame_.column + 1 < frame_.columns;
    if (!fits && band.allowSplit) {
        const double x = frame_.left + (fullWidth ? 0 : columnOffset()) + xOffset_;
        lastBandTop_ = curY_;
        emitSplit(rendered, x);
    } else {
        if (!fits && canBreak) {
            newPage();
            rendered = renderBand(band, width);
        }
        const double x = frame_.left + (fullWidth ? 0 : columnOffset()) + xOffset_;
        const double top = curY_;
        lastBandTop_ = top;
        emitBand(band, rendered, x, top, width);
        curY_ += rendered.height;
        syncState();
        printSubreports(rendered, top, x);
    }
    lastPrintedBand_ = &band;
    callEvent(band, "OnAfterPrint");
    if (!isDataKind(band.kind))
        aggregates_.resetAfter(band);
    printChild(band);
    return true;
}

void ReportBuilder::emitSplit(RenderedBand& rendered, double x)
{
    std::vector<RenderedView*> pending;
    for (auto& view : rendered.views)
        if (!view.subreport)
            pending.push_back(&view);
    std::stable_sort(pending.begin(), pending.end(), [](const RenderedView* a, const RenderedView* b) {
        return a->geometry.box.y < b->geometry.box.y;
    });
    double consumed = 0;  // band height already placed on earlier pages
    while (true) {
        const double room = bottomLimit() - curY_;
        std::vector<RenderedView*> later;
        bool placedAny = false;
        for (RenderedView* view : pending) {
            const bool fitsHere = view->geometry.box.bottom() <= consumed + room + kEpsilon;
            // An object taller than a whole page prints where it starts rather than never.
            const bool forced = !placedAny && !pageHasContent() && later.empty();
            if (fitsHere || forced) {
                view->item.box = view->geometry.box;
                view->item.box.x += x;
                view->item.box.y += curY_ - consumed;
                currentObject_ = view->item.name;
                renderer_.finish(*view);
                out_.pages.back().items.push_back(view->item);
                placedAny = true;
            } else {
                later.push_back(view);
            }
        }
        if (later.empty()) {
            curY_ += std::max(0.0, rendered.height - consumed);
            syncState();
            return;
        }
        double cut = consumed + room;
        for (const RenderedView* view : later)
            cut = std::min(cut, view->geometry.box.y);
        consumed = std::max(consumed, cut);
        pending = std::move(later);
        newPage();
    }
}

void ReportBuilder::printChild(const model::Band& band)
{
    if (band.child.empty())
        return;
    for (const auto& page : report_.pages)
        for (const auto& b : page->bands)
            if (b.get() == &band) {
                if (const model::Band* child = findChildBand(*page, band))
                    printBand(*child);
                return;
            }
}

void ReportBuilder::printSubreports(const RenderedBand& rendered, double bandTop, double bandLeft)
{
    double lowest = curY_;
    const std::size_t startPage = out_.pages.size();
    for (const auto& view : rendered.views) {
        if (!view.subreport)
            continue;
        const model::Page* target = const_cast<model::Report&>(report_).findPage(view.subreport->page);
        if (!target || target == frame_.page ||
            std::find(subreportStack_.begin(), subreportStack_.end(), target) != subreportStack_.end())
            continue;  // a page never prints inside itself
        subreportStack_.push_back(target);
        const PageBands& sub = bandsOf(*target);
        const double savedOffset = xOffset_;
        const PageBands* savedBands = frame_.bands;
        if (out_.pages.size() == startPage)
            curY_ = bandTop + view.geometry.box.y;
        xOffset_ = bandLeft - frame_.left - columnOffset() + view.geometry.box.x;
        frame_.bands = &sub;
        if (sub.reportTitle)
            printBand(*sub.reportTitle);
        for (const auto& master : sub.masters)
            printDataNode(*master);
        if (sub.reportSummary)
            printBand(*sub.reportSummary);
        frame_.bands = savedBands;
        xOffset_ = savedOffset;
        subreportStack_.pop_back();
        lowest = out_.pages.size() == startPage ? std::max(lowest, curY_) : curY_;
    }
    curY_ = lowest;
    syncState();
}

DataCursor* ReportBuilder::cursorOf(const model::Band& band)
{
    const std::string& name = band.dataSetName.empty() ? band.dataSet : band.dataSetName;
    if (name.empty())
        return nullptr;
    return context_.cursor(name);
}

bool ReportBuilder::filterPasses(const model::Band& band)
{
    if (trimView(band.filter).empty())
        return true;
    currentObject_ = band.name;
    return script::toBoolean(interpreter_.evaluate(band.filter), interpreter_.rules());
}

bool ReportBuilder::detailsEmpty(const DataNode& node)
{
    for (const auto& detail : node.details) {
        DataCursor* c = cursorOf(*detail->band);
        if (!c) {
            if (detail->band->rowCount > 0)
                return false;
            continue;
        }
        const bool inUse = std::any_of(active_.begin(), active_.end(),
                                       [&](const ActiveData* a) { return a->cursor == c; });
        if (inUse || !c->isEmpty())
            return false;
    }
    return true;
}

void ReportBuilder::closeGroups(ActiveData& active, std::size_t downTo)
{
    const DataNode& node = *active.node;
    if (active.cursor)
        active.cursor->freeze(true);
    while (active.openGroups > downTo) {
        --active.openGroups;
        if (const model::Band* footer = node.groups[active.openGroups].footer)
            printBand(*footer);
        if (node.band->keepTogether || node.groups[active.openGroups].header->keepTogether)
            if (!keepMarks_.empty())
                keepMarks_.pop_back();
    }
    if (active.cursor)
        active.cursor->freeze(false);
}

bool ReportBuilder::printDataNode(const DataNode& node)
{
    const model::Band& band = *node.band;
    DataCursor* cursor = cursorOf(band);
    if (!cursor && band.rowCount <= 0)
        return false;
    if (cursor && std::any_of(active_.begin(), active_.end(),
                              [&](const ActiveData* a) { return a->cursor == cursor; }))
        return false;  // a band nested over its own data set would restart its master

    ActiveData active;
    active.node = &node;
    active.cursor = cursor;
    active_.push_back(&active);
    std::vector<Variant> groupValues(node.groups.size());
    bool any = false;
    bool headerKept = false;
    int row = 0;

    auto atEnd = [&] { return cursor ? cursor->eof() : row >= band.rowCount; };
    if (cursor)
        cursor->first();
    for (; !atEnd(); cursor ? cursor->next() : void(++row)) {
        if (!filterPasses(band))
            continue;
        if (!node.details.empty() && !band.printIfDetailEmpty && detailsEmpty(node))
            continue;
        // Which groups change with this row: the outermost one closes all inside it.
        std::size_t changed = node.groups.size();
        std::vector<Variant> values(node.groups.size());
        for (std::size_t g = 0; g < node.groups.size(); ++g) {
            currentObject_ = node.groups[g].header->name;
            const std::string& condition = node.groups[g].header->condition;
            values[g] = trimView(condition).empty() ? Variant() : interpreter_.evaluate(condition);
            if (changed == node.groups.size() && (!any || !(values[g] == groupValues[g])))
                changed = g;
        }
        if (any && changed < active.openGroups)
            closeGroups(active, changed);
        if (!active.headerPrinted && node.header) {
            if (node.band->keepTogether)
                keepMarks_.push_back({out_.pages.size() - 1, out_.pages.back().items.size(), curY_});
            // KeepHeader: the header never stays behind without the first row.
            if (band.keepHeader && node.groups.empty()) {
                keepMarks_.push_back({out_.pages.size() - 1, out_.pages.back().items.size(), curY_});
                headerKept = true;
            }
            printBand(*node.header);
        }
        active.headerPrinted = true;
        for (std::size_t g = active.openGroups; g < node.groups.size(); ++g) {
            const model::Band& header = *node.groups[g].header;
            if (header.startNewPage && pageHasContent())
                newPage();
            if (header.keepTogether || band.keepTogether)
                keepMarks_.push_back({out_.pages.size() - 1, out_.pages.back().items.size(), curY_});
            groupValues[g] = values[g];
            active.openGroups = g + 1;
            active.line = 0;
            printBand(header);
        }
        const bool firstRow = !any;
        any = true;
        ++active.line;
        printDataRow(node, active);
        if (cursor)
            cursor->rememberRow();
        if (firstRow && headerKept)
            keepMarks_.pop_back();
        if (node.footer && band.footerAfterEach)
            printBand(*node.footer);
    }
    if (any) {
        closeGroups(active, 0);
        if (node.footer && !band.footerAfterEach) {
            if (cursor)
                cursor->freeze(true);
            printBand(*node.footer);
            if (cursor)
                cursor->freeze(false);
        }
        if (node.header && node.band->keepTogether && !keepMarks_.empty())
            keepMarks_.pop_back();
    }
    active_.pop_back();
    return any;
}

void ReportBuilder::printDataRow(const DataNode& node, ActiveData& active)
{
    const model::Band& band = *node.band;
    state_.line = active.line;
    if (band.startNewPage && active.line > 1 && pageHasContent())
        newPage();
    const bool keep = band.keepTogether && !node.details.empty();
    if (keep)
        keepMarks_.push_back({out_.pages.size() - 1, out_.pages.back().items.size(), curY_});
    bool printed = false;
    if (band.columns > 1 && node.details.empty()) {
        // Rows run across the band's columns, then down.
        const double width = band.columnWidth > 0 ? band.columnWidth : frame_.columnWidth / band.columns;
        auto& row = bandColumns_;
        const bool continuing = row.band == &band && row.page == out_.pages.size() - 1 && row.column > 0 &&
                                lastPrintedBand_ == &band;
        if (continuing)
            curY_ = row.top;
        else
            row = BandColumns{&band, out_.pages.size() - 1, 0, curY_, curY_};
        const double savedOffset = xOffset_;
        xOffset_ += row.column * (width + band.columnGap);
        printed = printBand(band, width);
        xOffset_ = savedOffset;
        if (printed) {
            if (row.page != out_.pages.size() - 1) {
                row.page = out_.pages.size() - 1;
                row.bottom = curY_;
            }
            row.top = lastBandTop_;
            row.bottom = std::max(row.bottom, curY_);
            row.column = (row.column + 1) % band.columns;
        }
        curY_ = std::max(curY_, row.bottom);
        syncState();
    } else {
        printed = printBand(band);
    }
    if (printed || !bandVisible(band))
        aggregates_.accumulate(band, printed, interpreter_);
    for (const auto& detail : node.details) {
        printDataNode(*detail);
        state_.line = active.line;
    }
    if (keep)
        keepMarks_.pop_back();
}

void ReportBuilder::callEvent(const model::ObjectBase& object, std::string_view event)
{
    const std::string routine = object.event(event);
    if (routine.empty() || !interpreter_.hasRoutine(routine))
        return;
    interpreter_.callEvent(routine, object.name);
}

}  // namespace pt::engine::layout
