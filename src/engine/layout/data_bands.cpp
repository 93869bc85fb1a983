// Iterating data bands over their rows: filters, groups opening and closing, headers
// and footers, detail bands under each row and rows across a band's columns.

#include "engine/layout/report_builder.h"

#include "base/strings.h"
#include "engine/script/variant_ops.h"

#include <algorithm>

namespace pt::engine::layout {

namespace {

// The outermost group whose value changes with a row: it closes all groups inside it.
std::size_t firstChange(const std::vector<Variant>& values, const std::vector<Variant>& shown)
{
    for (std::size_t g = 0; g < values.size(); ++g)
        if (!(values[g] == shown[g]))
            return g;
    return values.size();
}

}  // namespace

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
        if (active_.iterates(c) || !c->isEmpty())
            return false;
    }
    return true;
}

void ReportBuilder::closeGroups(ActiveDataBands::Entry& active, std::size_t downTo)
{
    const DataNode& node = *active.node;
    if (active.cursor)
        active.cursor->freeze(true);
    while (active.openGroups > downTo) {
        --active.openGroups;
        if (const model::Band* footer = node.groups[active.openGroups].footer)
            printBand(*footer);
        if (node.band->keepTogether || node.groups[active.openGroups].header->keepTogether)
            cursor_.endKeep();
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
    if (cursor && active_.iterates(cursor))
        return false;  // a band nested over its own data set would restart its master

    ActiveDataBands::Scope scope(active_, node, cursor);
    ActiveDataBands::Entry& active = scope.entry();
    std::vector<Variant> groupValues(node.groups.size());
    bool any = false;
    bool headerKept = false;
    PageMark lastRow;  // where the last printed row began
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
        const std::vector<Variant> values = groupConditions(node);
        const std::size_t changed = any ? firstChange(values, groupValues) : 0;
        if (any && changed < active.openGroups)
            closeGroups(active, changed);
        if (!active.headerPrinted && node.header) {
            if (node.band->keepTogether)
                cursor_.keepHere();
            // KeepHeader: the header never stays behind without the first row.
            if (band.keepHeader && node.groups.empty()) {
                cursor_.keepHere();
                headerKept = true;
            }
            printBand(*node.header);
        }
        active.headerPrinted = true;
        for (std::size_t g = active.openGroups; g < node.groups.size(); ++g) {
            groupValues[g] = values[g];
            openGroup(active, g);
        }
        const bool firstRow = !any;
        any = true;
        ++active.line;
        lastRow = cursor_.here();
        printDataRow(node, active);
        if (cursor)
            cursor->rememberRow();
        if (firstRow && headerKept)
            cursor_.endKeep();
        if (node.footer && band.footerAfterEach)
            printBand(*node.footer);
    }
    if (any) {
        closeGroups(active, 0);
        if (node.footer && !band.footerAfterEach)
            printDataFooter(node, cursor, lastRow);
        if (node.header && node.band->keepTogether)
            cursor_.endKeep();
    }
    return any;
}

std::vector<Variant> ReportBuilder::groupConditions(const DataNode& node)
{
    std::vector<Variant> values(node.groups.size());
    for (std::size_t g = 0; g < node.groups.size(); ++g) {
        currentObject_ = node.groups[g].header->name;
        const std::string& condition = node.groups[g].header->condition;
        values[g] = trimView(condition).empty() ? Variant() : interpreter_.evaluate(condition);
    }
    return values;
}

void ReportBuilder::openGroup(ActiveDataBands::Entry& active, std::size_t group)
{
    const model::Band& header = *active.node->groups[group].header;
    if (header.startNewPage && cursor_.hasContent()) {
        numbering_.setRestartPending(header.resetPageNumbers);
        newPage();
    } else if (header.resetPageNumbers) {
        restartPageNumbers();
    }
    if (header.keepTogether || active.node->band->keepTogether)
        cursor_.keepHere();
    active.openGroups = group + 1;
    active.line = 0;
    printBand(header);
}

void ReportBuilder::printDataFooter(const DataNode& node, DataCursor* cursor, const PageMark& lastRow)
{
    if (cursor)
        cursor->freeze(true);
    // KeepFooter: the footer takes the last row with it to a new page.
    const bool keepFooter = node.band->keepFooter && node.groups.empty();
    if (keepFooter)
        cursor_.keepFrom(lastRow);
    printBand(*node.footer);
    if (keepFooter)
        cursor_.endKeep();
    if (cursor)
        cursor->freeze(false);
}

void ReportBuilder::printDataRow(const DataNode& node, ActiveDataBands::Entry& active)
{
    const model::Band& band = *node.band;
    state_.line = active.line;
    if (band.startNewPage && active.line > 1 && cursor_.hasContent())
        newPage();
    const bool keep = band.keepTogether && !node.details.empty();
    if (keep)
        cursor_.keepHere();
    bool printed = false;
    if (band.columns > 1 && node.details.empty()) {
        // Rows run across the band's columns, then down.
        const double width = band.columnWidth > 0 ? band.columnWidth : cursor_.columnWidth() / band.columns;
        cursor_.moveTo(bandColumns_.start(band, cursor_.pageIndex(), lastPrintedBand_ == &band, cursor_.y()));
        const double savedOffset = xOffset_;
        xOffset_ += bandColumns_.column() * (width + band.columnGap);
        printed = printBand(band, width);
        xOffset_ = savedOffset;
        if (printed)
            bandColumns_.printed(cursor_.pageIndex(), lastBandTop_, cursor_.y(), band.columns);
        cursor_.moveTo(std::max(cursor_.y(), bandColumns_.bottom()));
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
        cursor_.endKeep();
}

}  // namespace pt::engine::layout
