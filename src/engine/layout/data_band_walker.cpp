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

void DataBandWalker::endKeep(std::optional<KeepId>& keep)
{
    if (keep)
        page_.endKeep(*keep);
    keep.reset();
}

void DataBandWalker::closeGroups(ActiveDataBands::Entry& active, std::size_t downTo, Keeps& keeps)
{
    const DataNode& node = *active.node;
    if (active.cursor)
        active.cursor->freeze(true);
    while (active.openGroups > downTo) {
        --active.openGroups;
        if (const model::Band* footer = node.groups[active.openGroups].footer)
            host_.printBand(*footer);
        endKeep(keeps.groups[active.openGroups]);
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
    Keeps keeps;
    keeps.groups.resize(node.groups.size());
    active.groupsAt.resize(node.groups.size());
    bool any = false;
    PageMark lastRow;  // where the last printed row began
    int row = 0;

    // KeepFooter: the footers closing groups or the band take the last row with them
    // to a new page rather than stand alone at its top.
    auto closeWithLastRow = [&](std::size_t downTo, bool bandFooter) {
        std::optional<KeepId> footers;
        if (band.keepFooter)
            footers = page_.keepFrom(lastRow);
        closeGroups(active, downTo, keeps);
        if (bandFooter)
            printFooter(node, cursor);
        endKeep(footers);
    };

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
            closeWithLastRow(changed, false);
        if (!active.headerPrinted && node.header) {
            if (band.keepTogether)
                keeps.band = page_.keepHere();
            // KeepHeader: the header never stays behind without the first row.
            if (band.keepHeader)
                keeps.headers = page_.keepHere();
            active.headerAt = page_.here();
            host_.printBand(*node.header);
        }
        active.headerPrinted = true;
        for (std::size_t g = active.openGroups; g < node.groups.size(); ++g) {
            shownValues[g] = values[g];
            openGroup(active, g, keeps);
        }
        any = true;
        ++active.line;
        printRow(node, active, keeps, lastRow);
        if (cursor)
            cursor->rememberRow();
        if (node.footer && band.footerAfterEach)
            host_.printBand(*node.footer);
    }
    if (any)
        closeWithLastRow(0, node.footer && !band.footerAfterEach);
    endKeep(keeps.band);
    return any;
}

std::vector<Variant> DataBandWalker::groupValues(const DataNode& node)
{
    std::vector<Variant> values(node.groups.size());
    for (std::size_t g = 0; g < node.groups.size(); ++g)
        values[g] = host_.groupValue(*node.groups[g].header);
    return values;
}

void DataBandWalker::openGroup(ActiveDataBands::Entry& active, std::size_t group, Keeps& keeps)
{
    const model::Band& band = *active.node->band;
    const model::Band& header = *active.node->groups[group].header;
    if (header.startNewPage && page_.hasContent())
        host_.newGroupPage(header.resetPageNumbers);
    else if (header.resetPageNumbers)
        host_.restartPageNumbers();
    if (header.keepTogether || band.keepTogether)
        keeps.groups[group] = page_.keepHere();
    // A group header is not left alone at a page's foot when it keeps with its data,
    // nor when the band keeps its headers with the first row.
    if (!keeps.headers && (header.keepWithData || band.keepHeader))
        keeps.headers = page_.keepHere();
    active.openGroups = group + 1;
    active.line = 0;
    active.groupsAt[group] = page_.here();
    host_.printBand(header);
}

void DataBandWalker::printFooter(const DataNode& node, DataCursor* cursor)
{
    if (cursor)
        cursor->freeze(true);
    host_.printBand(*node.footer);
    if (cursor)
        cursor->freeze(false);
}

void DataBandWalker::printRow(const DataNode& node, ActiveDataBands::Entry& active, Keeps& keeps,
                              PageMark& began)
{
    const model::Band& band = *node.band;
    host_.setLine(active.line);
    if (band.startNewPage && active.line > 1 && page_.hasContent())
        host_.newPage();
    // The row, with its details, fills a cell of the band's columns: the cell is what
    // KeepTogether keeps.
    const bool inCells = band.columns > 1;
    // KeepFooter takes the last row of cells along, not just its last cell.
    if (!inCells || host_.openColumnCell(band))
        began = page_.here();
    std::optional<KeepId> keep;
    if (band.keepTogether && !node.details.empty())
        keep = page_.keepHere();
    host_.printRow(band);
    endKeep(keeps.headers);  // the waiting headers have their row
    for (const auto& detail : node.details) {
        print(*detail);
        host_.setLine(active.line);
    }
    endKeep(keep);
    if (inCells)
        host_.closeColumnCell(band);
}

}  // namespace pt::engine::layout
