#include "engine/export/pdf/pdf_structure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

namespace pt::engine::pdf {

namespace {

// Column edges closer than this are the same column.
constexpr double kEdgeTolerance = 0.5;  // px

struct Column {
    double left = 0, right = 0;
};

bool showsContent(const PreparedItem& item)
{
    return !item.watermark && !item.is<LineContent>() && !item.is<ShapeContent>();
}

bool inListing(const PreparedItem& item)
{
    return item.bandPrint != 0 && (item.bandRole == BandRole::Data || item.bandRole == BandRole::Header);
}

// One band printing whose items have tagged content, in page order.
struct Row {
    std::uint32_t print = 0;
    bool header = false;
    std::vector<int> mcids;
    std::vector<Column> columns;  // of every content item of the printing, left to right
};

std::vector<Column> columnsOf(const PreparedPage& page, std::uint32_t print)
{
    std::vector<Column> columns;
    for (const auto& item : page.items) {
        if (item.bandPrint != print || !showsContent(item))
            continue;
        Column c{item.box.x, item.box.right()};
        bool known = std::any_of(columns.begin(), columns.end(), [&](const Column& k) {
            return std::abs(k.left - c.left) < kEdgeTolerance && std::abs(k.right - c.right) < kEdgeTolerance;
        });
        if (!known)
            columns.push_back(c);
    }
    std::sort(columns.begin(), columns.end(),
              [](const Column& a, const Column& b) { return a.left < b.left; });
    return columns;
}

bool sameColumns(const std::vector<Column>& a, const std::vector<Column>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].left - b[i].left) >= kEdgeTolerance ||
            std::abs(a[i].right - b[i].right) >= kEdgeTolerance)
            return false;
    return true;
}

// Headings stand over the columns when they are as many and each overlaps its column.
bool headsColumns(const std::vector<Column>& headings, const std::vector<Column>& columns)
{
    if (headings.size() != columns.size())
        return false;
    for (std::size_t i = 0; i < headings.size(); ++i)
        if (headings[i].right <= columns[i].left || headings[i].left >= columns[i].right)
            return false;
    return true;
}

StructNode leaf(const TaggedContent& tag, int mcid)
{
    StructNode node;
    node.role = tag.role;
    node.altText = tag.altText;
    node.mcid = mcid;
    return node;
}

// The column an item belongs to: the one it fills, else the one holding its centre.
std::size_t columnOf(const Rect& box, const std::vector<Column>& columns)
{
    double centre = box.x + box.w / 2;
    std::size_t best = 0;
    double bestDistance = HUGE_VAL;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (std::abs(columns[i].left - box.x) < kEdgeTolerance &&
            std::abs(columns[i].right - box.right()) < kEdgeTolerance)
            return i;
        double distance = centre < columns[i].left    ? columns[i].left - centre
                          : centre > columns[i].right ? centre - columns[i].right
                                                      : 0;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

StructNode tableOf(const PreparedPage& page, const std::vector<TaggedContent>& tagged,
                   const std::vector<Row>& rows)
{
    const std::vector<Column>& columns = rows.back().columns;
    StructNode table;
    table.role = "Table";
    for (const Row& row : rows) {
        StructNode tr;
        tr.role = "TR";
        for (std::size_t c = 0; c < columns.size(); ++c) {
            tr.kids.push_back(row.header ? StructNode{"TH", {}, "<< /O /Table /Scope /Column >>", -1, {}}
                                         : StructNode{"TD", {}, {}, -1, {}});
        }
        for (int mcid : row.mcids) {
            const PreparedItem& item = page.items[tagged[mcid].item];
            tr.kids[columnOf(item.box, row.columns)].kids.push_back(leaf(tagged[mcid], mcid));
        }
        table.kids.push_back(std::move(tr));
    }
    return table;
}

}  // namespace

std::vector<StructNode> pageStructure(const PreparedPage& page, const std::vector<TaggedContent>& tagged)
{
    // The tagged content in page order, cut into single items and band printings.
    struct Unit {
        std::optional<Row> row;
        int mcid = -1;
    };
    std::vector<Unit> units;
    std::map<std::uint32_t, std::vector<Column>> columnCache;
    for (int mcid = 0; mcid < static_cast<int>(tagged.size()); ++mcid) {
        const PreparedItem& item = page.items[tagged[mcid].item];
        if (!inListing(item)) {
            units.push_back({std::nullopt, mcid});
            continue;
        }
        if (!units.empty() && units.back().row && units.back().row->print == item.bandPrint) {
            units.back().row->mcids.push_back(mcid);
            continue;
        }
        auto cached = columnCache.find(item.bandPrint);
        if (cached == columnCache.end())
            cached = columnCache.emplace(item.bandPrint, columnsOf(page, item.bandPrint)).first;
        Row row;
        row.print = item.bandPrint;
        row.header = item.bandRole == BandRole::Header;
        row.mcids.push_back(mcid);
        row.columns = cached->second;
        units.push_back({std::move(row), -1});
    }

    std::vector<StructNode> out;
    auto addLeaves = [&](const Unit& unit) {
        if (!unit.row) {
            out.push_back(leaf(tagged[unit.mcid], unit.mcid));
            return;
        }
        for (int mcid : unit.row->mcids)
            out.push_back(leaf(tagged[mcid], mcid));
    };
    auto isDataRow = [&](std::size_t k) { return k < units.size() && units[k].row && !units[k].row->header; };
    for (std::size_t i = 0; i < units.size();) {
        // A table: data rows in the same two or more columns, under a row of headings
        // when one stands right above them over the same columns.
        const bool headed = units[i].row && units[i].row->header;
        const std::size_t first = headed ? i + 1 : i;
        if (isDataRow(first) && units[first].row->columns.size() >= 2) {
            const auto& columns = units[first].row->columns;
            std::size_t end = first + 1;
            while (isDataRow(end) && sameColumns(units[end].row->columns, columns))
                ++end;
            const std::size_t start = headed && headsColumns(units[i].row->columns, columns) ? i : first;
            if (end - start >= 2) {
                if (start != i)
                    addLeaves(units[i]);
                std::vector<Row> rows;
                for (std::size_t k = start; k < end; ++k)
                    rows.push_back(*units[k].row);
                out.push_back(tableOf(page, tagged, rows));
                i = end;
                continue;
            }
        }
        addLeaves(units[i]);
        ++i;
    }
    return out;
}

}  // namespace pt::engine::pdf
