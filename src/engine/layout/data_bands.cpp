// Iterating data bands over their rows: filters, groups opening and closing, headers
// and footers, detail bands under each row and rows across a band's columns.

#include "engine/layout/report_builder.h"

#include "base/strings.h"
#include "engine/script/variant_ops.h"

#include <algorithm>

namespace pt::engine::layout {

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
    KeepMark lastRow;  // where the last printed row began
    int row = 0;

    auto atEnd = [&] { return cursor ? cursor->eof() : row >= band.rowCount; };
    if (cursor)
        cursor->first();
    for (; !atEnd(); cursor ? cursor->next() : void(++row)) {
        budget_.spend();  // RowCount may ask for any number of rows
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
            if (header.startNewPage && pageHasContent()) {
                numbering_.resetPending = header.resetPageNumbers;
                newPage();
            } else if (header.resetPageNumbers) {
                restartPageNumbers();
            }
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
        lastRow = KeepMark{out_.pages.size() - 1, out_.pages.back().items.size(), curY_};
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
            // KeepFooter: the footer takes the last row with it to a new page.
            const bool keepFooter = band.keepFooter && node.groups.empty();
            if (keepFooter)
                keepMarks_.push_back(lastRow);
            printBand(*node.footer);
            if (keepFooter)
                keepMarks_.pop_back();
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

}  // namespace pt::engine::layout
