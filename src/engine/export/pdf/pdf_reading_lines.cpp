/*
 * Groups a page's tagged content the way a reader meets it, and supplies the column tests the
 * structure builder relies on. bandReadings collects the MCIDs of each band printing, keyed by the
 * item's bandPrint, with 0 marking a free object that stands alone. It hands each group to
 * linesOf, which sorts by top, joins items that stand side by side into lines and lists each
 * line's distinct column extents. It then merges the free objects in among the band printings by
 * their top. The column helpers compare extents with the same 0.5 px tolerance that linesOf uses
 * to tell columns apart.
 */
#include "engine/export/pdf/pdf_reading_lines.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace pt::engine::pdf {

namespace {

// Column edges closer than this are the same column.
constexpr double kEdgeTolerance = 0.5;  // px

// Two items stand on one line when their middles are closer than half the height of the
// lower one: cells of a row do, a tall frame and the lines of text inside it do not.
bool sideBySide(const Rect& a, const Rect& b)
{
    // Example: a cell at y 0, h 20 (middle 10) and one at y 4, h 10 (middle 9) differ by 1, within
    // 5, so they share a line. A frame at y 0, h 200 (middle 100) and a text at y 10, h 12 (middle
    // 16) differ by 84, beyond 6.
    return std::abs((a.y + a.h / 2) - (b.y + b.h / 2)) <= std::min(a.h, b.h) / 2;
}

std::vector<ReadingLine> linesOf(const PreparedPage& page, const std::vector<TaggedContent>& tagged,
                                 std::vector<int> mcids)
{
    auto boxOf = [&](int mcid) -> const Rect& { return page.items[tagged[mcid].item].box; };
    // Items are taken top first, so each line is founded by its highest item; the stable sort
    // keeps equal tops in MCID order.
    std::stable_sort(mcids.begin(), mcids.end(), [&](int a, int b) { return boxOf(a).y < boxOf(b).y; });
    std::vector<ReadingLine> lines;
    for (int mcid : mcids) {
        const Rect& box = boxOf(mcid);
        // Each line is matched by its first item, so a line never grows to swallow others.
        auto line = std::find_if(lines.begin(), lines.end(), [&](const ReadingLine& l) {
            return sideBySide(box, boxOf(l.mcids.front()));
        });
        if (line == lines.end()) {
            // A new line starts from the item's own extent; its top and bottom then widen to take
            // in every item that joins it.
            lines.push_back({{mcid}, {}, box.y, box.bottom()});
            continue;
        }
        line->mcids.push_back(mcid);
        line->top = std::min(line->top, box.y);
        line->bottom = std::max(line->bottom, box.bottom());
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ReadingLine& a, const ReadingLine& b) { return a.top < b.top; });
    for (ReadingLine& line : lines) {
        std::stable_sort(line.mcids.begin(), line.mcids.end(),
                         [&](int a, int b) { return boxOf(a).x < boxOf(b).x; });
        for (int mcid : line.mcids) {
            const Column c{boxOf(mcid).x, boxOf(mcid).right()};
            // An item whose two edges both lie within 0.5 px of a listed column adds no column, so
            // cells aligned to one grid give one column each. Items with the same left edge but
            // another right edge stay separate.
            const bool known = std::any_of(line.columns.begin(), line.columns.end(), [&](const Column& k) {
                return std::abs(k.left - c.left) < kEdgeTolerance &&
                       std::abs(k.right - c.right) < kEdgeTolerance;
            });
            if (!known)
                line.columns.push_back(c);
        }
        std::stable_sort(line.columns.begin(), line.columns.end(),
                         [](const Column& a, const Column& b) { return a.left < b.left; });
    }
    return lines;
}

}  // namespace

std::vector<BandReading> bandReadings(const PreparedPage& page, const std::vector<TaggedContent>& tagged)
{
    // Printings in the order they printed; each free object a printing of its own.
    std::vector<BandReading> printed;
    std::vector<std::vector<int>> members;
    // Maps a printing number to its slot in printed and members, so later items of that printing
    // join the group opened by its first item. Groups therefore stand in the order of their lowest
    // MCID.
    std::map<std::uint32_t, std::size_t> indexOfPrint;
    for (int mcid = 0; mcid < static_cast<int>(tagged.size()); ++mcid) {
        const PreparedItem& item = page.items[tagged[mcid].item];
        if (item.bandPrint != 0) {
            if (auto known = indexOfPrint.find(item.bandPrint); known != indexOfPrint.end()) {
                members[known->second].push_back(mcid);
                continue;
            }
            indexOfPrint.emplace(item.bandPrint, printed.size());
        }
        // A free object (bandPrint 0) never enters the map, so each one gets a slot of its own.
        printed.push_back({item.bandPrint, item.bandRole, {}});
        members.push_back({mcid});
    }
    // Each group holds at least one MCID, so every reading has at least one line and top() returns
    // that line's top.
    for (std::size_t i = 0; i < printed.size(); ++i)
        printed[i].lines = linesOf(page, tagged, std::move(members[i]));

    // Free objects take their place by height among the bands, which print top down.
    std::vector<BandReading> bands, free;
    for (BandReading& reading : printed)
        (reading.print == 0 ? free : bands).push_back(std::move(reading));
    std::stable_sort(free.begin(), free.end(),
                     [](const BandReading& a, const BandReading& b) { return a.top() < b.top(); });
    std::vector<BandReading> out;
    out.reserve(bands.size() + free.size());
    // Before each band, every free object whose top lies above the band's top is emitted; the rest
    // wait for a later band or the end. Example: free tops 50 and 300 around bands at 100 and 200
    // give free 50, band 100, band 200, free 300.
    auto nextFree = free.begin();
    for (BandReading& band : bands) {
        for (; nextFree != free.end() && nextFree->top() < band.top(); ++nextFree)
            out.push_back(std::move(*nextFree));
        out.push_back(std::move(band));
    }
    for (; nextFree != free.end(); ++nextFree)
        out.push_back(std::move(*nextFree));
    return out;
}

bool isBlankText(const TextContent& text)
{
    // Only ASCII space, tab, CR and LF count as blanks; an empty text also counts as blank, since
    // all_of holds on no characters.
    return std::all_of(text.text.begin(), text.text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

bool drawsContent(const PreparedItem& item)
{
    if (item.watermark)
        return false;
    if (item.is<TextContent>()) {
        const TextContent& text = item.as<TextContent>();
        // A text draws something only if some run has a face and at least one glyph, and its
        // characters are not all blanks.
        const bool glyphs = std::any_of(text.lines.begin(), text.lines.end(), [](const TextLine& line) {
            return std::any_of(line.runs.begin(), line.runs.end(),
                               [](const GlyphRun& run) { return run.face && !run.glyphs.empty(); });
        });
        return glyphs && !isBlankText(text);
    }
    if (item.is<PictureContent>()) {
        const PictureContent& picture = item.as<PictureContent>();
        // A picture with no image, or with a placement side of zero or less, draws nothing.
        return picture.picture && picture.placement.w > 0 && picture.placement.h > 0;
    }
    if (item.is<BarcodeContent>()) {
        const BarcodeContent& code = item.as<BarcodeContent>();
        return !code.bars.empty() || !code.hexagons.empty() || !code.rings.empty() || !code.textLines.empty();
    }
    if (item.is<CheckBoxContent>()) {
        const CheckBoxContent& box = item.as<CheckBoxContent>();
        return box.checked || box.showUnchecked;
    }
    // Watermarks and any other kind of content are never tagged as content.
    return false;
}

bool sameColumns(const std::vector<Column>& a, const std::vector<Column>& b)
{
    if (a.size() != b.size())
        return false;
    // Columns are compared pairwise by index, both lists being sorted by left edge.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].left - b[i].left) >= kEdgeTolerance ||
            std::abs(a[i].right - b[i].right) >= kEdgeTolerance)
            return false;
    return true;
}

bool headsColumns(const std::vector<Column>& headings, const std::vector<Column>& columns)
{
    if (headings.size() != columns.size())
        return false;
    for (std::size_t i = 0; i < headings.size(); ++i)
        if (headings[i].right <= columns[i].left || headings[i].left >= columns[i].right)
            return false;
    return true;
}

std::size_t columnOf(const Rect& box, const std::vector<Column>& columns)
{
    const double centre = box.x + box.w / 2;
    std::size_t best = 0;
    double bestDistance = HUGE_VAL;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // An item whose edges match a column within the tolerance belongs to that column outright.
        if (std::abs(columns[i].left - box.x) < kEdgeTolerance &&
            std::abs(columns[i].right - box.right()) < kEdgeTolerance)
            return i;
        // Otherwise the distance runs from the item's centre to the column, 0 inside it. Example:
        // centre 120 against columns 0..100 and 130..200 gives 20 and 10, so the second wins. Ties
        // keep the earlier column, and an empty list gives 0.
        const double distance = centre < columns[i].left    ? columns[i].left - centre
                                : centre > columns[i].right ? centre - columns[i].right
                                                            : 0;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

}  // namespace pt::engine::pdf
