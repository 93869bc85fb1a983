/*
 * Turns a page's flat band list into a tree: bands are taken in order of their top, page-level
 * singleton bands are picked out, and each data band becomes a DataNode. Headers and group headers
 * seen before a data band attach to it, and footers attach to the innermost open data band still
 * missing one. findChildBand, findReportPage and ownerDataNode then look bands up by name or by
 * owner.
 */
#include "engine/layout/band_tree.h"

#include "base/strings.h"

#include <algorithm>

namespace pt::engine::layout {

using model::BandKind;

PageBands buildPageBands(const model::Page& page)
{
    std::vector<const model::Band*> sorted;
    for (const auto& b : page.bands)
        sorted.push_back(b.get());
    // A stable sort keeps design order among bands with the same top.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const model::Band* a, const model::Band* b) { return a->top < b->top; });

    PageBands out;
    std::vector<DataNode*> open;  // the data bands still able to take footers, outermost first
    const model::Band* pendingHeader = nullptr;
    std::vector<GroupNode> pendingGroups;

    for (const model::Band* band : sorted) {
        switch (band->kind) {
        case BandKind::ReportTitle:
            // Only the first band of each singleton kind counts; later ones are ignored.
            if (!out.reportTitle)
                out.reportTitle = band;
            break;
        case BandKind::ReportSummary:
            if (!out.reportSummary)
                out.reportSummary = band;
            break;
        case BandKind::PageHeader:
            if (!out.pageHeader)
                out.pageHeader = band;
            break;
        case BandKind::PageFooter:
            if (!out.pageFooter)
                out.pageFooter = band;
            break;
        case BandKind::ColumnHeader:
            if (!out.columnHeader)
                out.columnHeader = band;
            break;
        case BandKind::ColumnFooter:
            if (!out.columnFooter)
                out.columnFooter = band;
            break;
        case BandKind::Overlay: out.overlays.push_back(band); break;
        case BandKind::Child: break;  // printed through the band that names it
        // Only the last Header before a data band attaches to it; a Header with no data band after
        // it is dropped.
        case BandKind::Header: pendingHeader = band; break;
        case BandKind::GroupHeader: pendingGroups.push_back(GroupNode{band, nullptr}); break;
        case BandKind::Footer: {
            // The innermost open node without a footer takes it. With Master (level 1), Detail
            // (level 2), Footer, Footer: the first Footer goes to Detail, and the second goes to
            // Master and removes Detail from `open`. A Footer with no candidate is dropped.
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                if (!(*it)->footer) {
                    (*it)->footer = band;
                    // Bands nested deeper than the one closed here take no more footers.
                    open.erase(it.base(), open.end());
                    break;
                }
            }
            break;
        }
        case BandKind::GroupFooter: {
            bool placed = false;
            // The innermost group still without a footer, in the innermost open node that has one,
            // takes it; otherwise it is dropped. Unlike Footer, it leaves `open` unchanged.
            for (auto it = open.rbegin(); it != open.rend() && !placed; ++it) {
                auto& groups = (*it)->groups;
                for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
                    if (!g->footer) {
                        g->footer = band;
                        placed = true;
                        break;
                    }
                }
            }
            break;
        }
        default: {  // data bands
            const int level = model::dataBandLevel(band->kind);
            // Open nodes at the same or a deeper level are closed, so a sibling never nests under
            // its peer.
            while (!open.empty() && model::dataBandLevel(open.back()->band->kind) >= level)
                open.pop_back();
            auto node = std::make_unique<DataNode>();
            node->band = band;
            node->header = pendingHeader;
            node->groups = std::move(pendingGroups);
            pendingHeader = nullptr;
            // Clearing after the move leaves `pendingGroups` surely empty for the next data band.
            pendingGroups.clear();
            DataNode* raw = node.get();
            if (open.empty())
                out.masters.push_back(std::move(node));
            else
                open.back()->details.push_back(std::move(node));
            open.push_back(raw);
            break;
        }
        }
    }
    return out;
}

const model::Page* findReportPage(const model::Report& report, std::string_view name)
{
    for (const auto& page : report.pages)
        if (equalsIgnoreCase(page->name, name))
            return page.get();
    return nullptr;
}

const model::Band* findChildBand(const model::Page& page, const model::Band& band)
{
    if (band.child.empty())
        return nullptr;
    for (const auto& b : page.bands)
        if (b.get() != &band && equalsIgnoreCase(b->name, band.child))
            return b.get();
    return nullptr;
}

namespace {

const DataNode* findOwner(const DataNode& node, const model::Band& band)
{
    // A node's own bands and group bands are checked before its details, depth first.
    if (node.band == &band || node.header == &band || node.footer == &band)
        return &node;
    for (const auto& g : node.groups)
        if (g.header == &band || g.footer == &band)
            return &node;
    for (const auto& d : node.details)
        if (const DataNode* found = findOwner(*d, band))
            return found;
    return nullptr;
}

}  // namespace

const DataNode* ownerDataNode(const PageBands& bands, const model::Band& band)
{
    for (const auto& m : bands.masters)
        if (const DataNode* found = findOwner(*m, band))
            return found;
    return nullptr;
}

}  // namespace pt::engine::layout
