#include "engine/layout/data_band_walker.h"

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

bool DataBandWalker::detailsEmpty(const DataNode& node)
{
    for (const auto& detail : node.details) {
        DataCursor* c = host_.cursorOf(*detail->band);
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

void DataBandWalker::closeGroups(ActiveDataBands::Entry& active, std::size_t downTo)
{
    const DataNode& node = *active.node;
    if (active.cursor)
        active.cursor->freeze(true);
    while (active.openGroups > downTo) {
        --active.openGroups;
        if (const model::Band* footer = node.groups[active.openGroups].footer)
            host_.printBand(*footer);
        if (node.band->keepTogether || node.groups[active.openGroups].header->keepTogether)
            page_.endKeep();
    }
    if (active.cursor)
        active.cursor->freeze(false);
}

bool DataBandWalker::print(const DataNode& node)
{
    const model::Band& band = *node.band;
    DataCursor* cursor = host_.cursorOf(band);
    if (!cursor && band.rowCount <= 0)
        return false;
    if (cursor && active_.iterates(cursor))
        return false;  // a band nested over its own data set would restart its master

    ActiveDataBands::Scope scope(active_, node, cursor);
    ActiveDataBands::Entry& active = scope.entry();
    std::vector<Variant> shownValues(node.groups.size());
    bool any = false;
    bool headerKept = false;
    PageMark lastRow;  // where the last printed row began
    int row = 0;

    auto atEnd = [&] { return cursor ? cursor->eof() : row >= band.rowCount; };
    if (cursor)
        cursor->first();
    for (; !atEnd(); cursor ? cursor->next() : void(++row)) {
        if (!host_.rowPasses(band))
            continue;
        if (!node.details.empty() && !band.printIfDetailEmpty && detailsEmpty(node))
            continue;
        const std::vector<Variant> values = groupValues(node);
        const std::size_t changed = any ? firstChange(values, shownValues) : 0;
        if (any && changed < active.openGroups)
            closeGroups(active, changed);
        if (!active.headerPrinted && node.header) {
            if (node.band->keepTogether)
                page_.keepHere();
            // KeepHeader: the header never stays behind without the first row.
            if (band.keepHeader && node.groups.empty()) {
                page_.keepHere();
                headerKept = true;
            }
            host_.printBand(*node.header);
        }
        active.headerPrinted = true;
        for (std::size_t g = active.openGroups; g < node.groups.size(); ++g) {
            shownValues[g] = values[g];
            openGroup(active, g);
        }
        const bool firstRow = !any;
        any = true;
        ++active.line;
        lastRow = page_.here();
        printRow(node, active);
        if (cursor)
            cursor->rememberRow();
        if (firstRow && headerKept)
            page_.endKeep();
        if (node.footer && band.footerAfterEach)
            host_.printBand(*node.footer);
    }
    if (any) {
        closeGroups(active, 0);
        if (node.footer && !band.footerAfterEach)
            printFooter(node, cursor, lastRow);
        if (node.header && node.band->keepTogether)
            page_.endKeep();
    }
    return any;
}

std::vector<Variant> DataBandWalker::groupValues(const DataNode& node)
{
    std::vector<Variant> values(node.groups.size());
    for (std::size_t g = 0; g < node.groups.size(); ++g)
        values[g] = host_.groupValue(*node.groups[g].header);
    return values;
}

void DataBandWalker::openGroup(ActiveDataBands::Entry& active, std::size_t group)
{
    const model::Band& header = *active.node->groups[group].header;
    if (header.startNewPage && page_.hasContent())
        host_.newGroupPage(header.resetPageNumbers);
    else if (header.resetPageNumbers)
        host_.restartPageNumbers();
    if (header.keepTogether || active.node->band->keepTogether)
        page_.keepHere();
    active.openGroups = group + 1;
    active.line = 0;
    host_.printBand(header);
}

void DataBandWalker::printFooter(const DataNode& node, DataCursor* cursor, const PageMark& lastRow)
{
    if (cursor)
        cursor->freeze(true);
    // KeepFooter: the footer takes the last row with it to a new page.
    const bool keepFooter = node.band->keepFooter && node.groups.empty();
    if (keepFooter)
        page_.keepFrom(lastRow);
    host_.printBand(*node.footer);
    if (keepFooter)
        page_.endKeep();
    if (cursor)
        cursor->freeze(false);
}

void DataBandWalker::printRow(const DataNode& node, ActiveDataBands::Entry& active)
{
    const model::Band& band = *node.band;
    host_.setLine(active.line);
    if (band.startNewPage && active.line > 1 && page_.hasContent())
        host_.newPage();
    const bool keep = band.keepTogether && !node.details.empty();
    if (keep)
        page_.keepHere();
    // A band with details prints them under each row, so its rows cannot run across.
    host_.printRow(band, band.columns > 1 && node.details.empty());
    for (const auto& detail : node.details) {
        print(*detail);
        host_.setLine(active.line);
    }
    if (keep)
        page_.endKeep();
}

}  // namespace pt::engine::layout
