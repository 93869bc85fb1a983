/*
 * Builds the structure elements of one page from its tagged content. PageAssembler takes the
 * printings from bandReadings and walks them once, in order. It holds back the page header
 * printing as running headings and turns runs of listing rows into Table elements, headed by the
 * line just above or by a running header line. Title and group header printings yield headings,
 * and every other line goes through readLine. runningColumnHeadings runs the same walk over every
 * drawn item outside the page footer to learn which header items a table takes. pageStructure runs
 * it over the painted page's tags, with the reading that carries the title state from page to
 * page.
 */
#include "engine/export/pdf/pdf_structure.h"

#include "engine/export/pdf/pdf_reading_lines.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace pt::engine::pdf {

namespace {

std::string_view trimmed(std::string_view text)
{
    // Only ASCII blanks are stripped from both ends; an all-blank text gives an empty view, which
    // isLabel and readLine treat as neither a label nor a separator.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

StructNode leaf(const TaggedContent& tag, int mcid)
{
    // One element holding a single MCID, with the tag's role and alt text.
    return StructNode{tag.role, tag.altText, {}, {mcid}, {}};
}

class PageAssembler {
public:
    PageAssembler(const PreparedPage& page, const std::vector<TaggedContent>& tagged,
                  DocumentReading& reading)
        : page_(page), tagged_(tagged), reading_(reading), bands_(bandReadings(page, tagged))
    {
    }

    std::vector<StructNode> assemble()
    {
        // The index i advances inside each branch: by one for a plain printing, or to the end of
        // the rows a table consumed.
        for (std::size_t i = 0; i < bands_.size();) {
            const BandReading& band = bands_[i];
            // The page header is never read in place. The last page header printing met becomes
            // the running header, which is read later as table headings or, if no table takes it,
            // ahead of the body.
            if (band.role == BandRole::PageHeader) {
                running_ = &band;
                ++i;
                continue;
            }
            // A printing other than a data band heads the row below it when its last line has two
            // or more columns and each overlaps the matching column of that row. Its earlier lines
            // are read as usual, and its last line becomes the TH row.
            if (band.role != BandRole::Data && i + 1 < bands_.size() && isRow(bands_[i + 1]) &&
                band.lines.back().columns.size() >= 2 &&
                headsColumns(band.lines.back().columns, bands_[i + 1].lines.front().columns)) {
                readLines(band, band.lines.size() - 1);
                // readTable returns the index just past the last row it took, which is where the
                // walk resumes.
                i = readTable(&band.lines.back(), i + 1, rowsEnd(i + 1));
                continue;
            }
            if (isRow(band)) {
                const std::size_t end = rowsEnd(i);
                const ReadingLine* headings = runningHeadingsOver(band.lines.front().columns);
                // A single row with no headings is no table and falls through to plain reading.
                // Two rows in the same columns, or one row under running headings, make a table.
                if (end - i >= 2 || headings) {
                    if (headings)
                        runningUsed_ = headings;
                    i = readTable(headings, i, end);
                    continue;
                }
            }
            readLines(band, band.lines.size());
            ++i;
        }
        if (running_ && !runningUsed_)
            readRunningLinesFirst();
        return std::move(out_);
    }

    // The marked content of the running headings that head a table.
    const ReadingLine* runningHeadingsUsed() const { return runningUsed_; }

private:
    const PreparedPage& page_;
    const std::vector<TaggedContent>& tagged_;
    DocumentReading& reading_;
    std::vector<BandReading> bands_;
    // Points into bands_, which is not changed after construction, so the pointer stays valid;
    // runningUsed_ points to one of that printing's lines.
    const BandReading* running_ = nullptr;
    const ReadingLine* runningUsed_ = nullptr;
    std::vector<StructNode> out_;

    const PreparedItem& itemOf(int mcid) const { return page_.items[tagged_[mcid].item]; }

    std::string_view textOf(int mcid) const
    {
        const PreparedItem& item = itemOf(mcid);
        return item.is<TextContent>() ? trimmed(item.as<TextContent>().text) : std::string_view{};
    }

    // Text tags carry the role P; anything else, such as Figure, is handled as a figure.
    bool isText(int mcid) const { return tagged_[mcid].role == "P"; }

    // "Name:" asks for the value to its right.
    bool isLabel(int mcid) const
    {
        const std::string_view text = textOf(mcid);
        // A text needs more than one character to be a label: a lone ':' is a separator, which
        // readLine handles.
        return text.size() > 1 && text.back() == ':';
    }

    // A row of a listing: one line of two or more cells that hold values, not labels.
    bool isRow(const BandReading& band) const
    {
        // Only data band printings of exactly one line count as rows; a printing of two lines is
        // read line by line instead.
        if (band.role != BandRole::Data || band.lines.size() != 1 || band.lines.front().columns.size() < 2)
            return false;
        const auto& mcids = band.lines.front().mcids;
        return std::none_of(mcids.begin(), mcids.end(), [&](int mcid) { return isLabel(mcid); });
    }

    // The end of the rows from `first` on that stand in its columns.
    std::size_t rowsEnd(std::size_t first) const
    {
        std::size_t end = first + 1;
        // Each following row is compared with the first row's columns, not its neighbour's, so the
        // columns cannot drift 0.5 px at a time. The run also stops at any printing that is not a
        // row, such as a line holding a label.
        while (end < bands_.size() && isRow(bands_[end]) &&
               sameColumns(bands_[end].lines.front().columns, bands_[first].lines.front().columns))
            ++end;
        return end;
    }

    // The lowest line of the running page header that heads these columns, once a page.
    const ReadingLine* runningHeadingsOver(const std::vector<Column>& columns) const
    {
        if (!running_ || runningUsed_)
            return nullptr;
        // The header's lines are searched bottom up, so the line nearest the table wins; it needs
        // as many columns as the row, each overlapping.
        for (auto line = running_->lines.rbegin(); line != running_->lines.rend(); ++line)
            if (headsColumns(line->columns, columns))
                return &*line;
        return nullptr;
    }

    std::size_t readTable(const ReadingLine* headings, std::size_t first, std::size_t end)
    {
        StructNode table{"Table", {}, {}, {}, {}};
        // TH cells carry /Scope /Column under the Table attribute owner, so each heading applies
        // to the cells below it.
        if (headings)
            table.kids.push_back(tableRow(*headings, "TH", "<< /O /Table /Scope /Column >>"));
        for (std::size_t k = first; k < end; ++k)
            table.kids.push_back(tableRow(bands_[k].lines.front(), "TD", {}));
        out_.push_back(std::move(table));
        return end;
    }

    StructNode tableRow(const ReadingLine& line, const char* cellRole, const std::string& attributes) const
    {
        StructNode row{"TR", {}, {}, {}, {}};
        // One cell is created per column before any content is placed, so the cells stand in
        // column order; each item then goes into the cell that columnOf picks.
        for (std::size_t c = 0; c < line.columns.size(); ++c)
            row.kids.push_back(StructNode{cellRole, {}, attributes, {}, {}});
        for (int mcid : line.mcids)
            row.kids[columnOf(itemOf(mcid).box, line.columns)].kids.push_back(leaf(tagged_[mcid], mcid));
        return row;
    }

    // The first `count` lines of a printing that is no table row.
    void readLines(const BandReading& band, std::size_t count)
    {
        std::size_t headingLine = count;
        const char* headingRole = "P";
        // While the document has no H1 yet, the title band's line in the largest type is the
        // heading candidate.
        if (band.role == BandRole::Title && !reading_.titled) {
            headingLine = largestTextLine(band, count);
            headingRole = "H1";
        } else if (band.role == BandRole::GroupHeader && count > 0) {
            headingLine = 0;
            headingRole = reading_.titled ? "H2" : "H1";
        }
        for (std::size_t l = 0; l < count; ++l) {
            // When headingLine stays at count, as it does when largestTextLine finds no text, no
            // line matches.
            if (l == headingLine && readHeading(band.lines[l], headingRole))
                continue;
            readLine(band.lines[l]);
        }
    }

    // The line holding the text in the largest type: the title among the title band's lines.
    std::size_t largestTextLine(const BandReading& band, std::size_t count) const
    {
        std::size_t best = count;
        double bestSize = 0;
        // The strict > keeps the first line among equal sizes, and a size must exceed 0 to count.
        for (std::size_t l = 0; l < count; ++l)
            for (int mcid : band.lines[l].mcids)
                if (isText(mcid) && itemOf(mcid).is<TextContent>() &&
                    itemOf(mcid).as<TextContent>().font.size > bestSize) {
                    bestSize = itemOf(mcid).as<TextContent>().font.size;
                    best = l;
                }
        return best;
    }

    // The line's texts as one heading, its figures beside it; false when it has no text.
    bool readHeading(const ReadingLine& line, const char* role)
    {
        StructNode heading{role, {}, {}, {}, {}};
        // The heading is inserted where the first text would have gone, so figures before that
        // text stay before it and figures after it follow the heading. Example: figure A, text B,
        // figure C, text D give A, heading(B, D), C.
        std::size_t at = out_.size();
        for (int mcid : line.mcids) {
            if (isText(mcid)) {
                if (heading.mcids.empty())
                    at = out_.size();
                heading.mcids.push_back(mcid);
            } else {
                out_.push_back(leaf(tagged_[mcid], mcid));
            }
        }
        if (heading.mcids.empty())
            return false;
        out_.insert(out_.begin() + static_cast<std::ptrdiff_t>(at), std::move(heading));
        // Setting titled here means a group header that took H1 for want of a title makes later
        // group headers H2.
        if (std::string_view(role) == "H1")
            reading_.titled = true;
        return true;
    }

    // A line read left to right: a label and the values right of it form one paragraph.
    void readLine(const ReadingLine& line)
    {
        // Example: "Name:" then "Smith" give one P. "Name", ":", "Smith" also give one P, since
        // the lone ':' joins the open paragraph and then waits for a value. A figure closes the
        // paragraph, and a second label starts a new one.
        bool open = false;  // the last element is a paragraph a value may still join
        bool awaitsValue = false;
        for (int mcid : line.mcids) {
            if (!isText(mcid)) {
                out_.push_back(leaf(tagged_[mcid], mcid));
                open = false;
                continue;
            }
            const std::string_view text = textOf(mcid);
            const bool separator = !text.empty() && text.front() == ':';
            if (open && (separator || (awaitsValue && !isLabel(mcid)))) {
                out_.back().mcids.push_back(mcid);
                // Only a lone ':' keeps waiting; a text such as ": Smith" joins as a separator and
                // already holds its value.
                awaitsValue = separator && text.size() == 1;
                continue;
            }
            out_.push_back(leaf(tagged_[mcid], mcid));
            open = true;
            // A label or a lone ':' opens a paragraph that the next non-label text joins.
            awaitsValue = isLabel(mcid) || text == ":";
        }
    }

    // Running headings no table took: read first, as they stand at the page's top.
    void readRunningLinesFirst()
    {
        // The body built so far is moved aside so the header's lines land first, and it is
        // appended after them.
        std::vector<StructNode> body = std::move(out_);
        out_.clear();
        for (const ReadingLine& line : running_->lines)
            readLine(line);
        out_.insert(out_.end(), std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
    }
};

}  // namespace

std::vector<bool> runningColumnHeadings(const PreparedPage& page)
{
    // One flag per page item, all false unless the assembler uses a running header line.
    std::vector<bool> headings(page.items.size(), false);
    std::vector<TaggedContent> content;
    for (std::size_t i = 0; i < page.items.size(); ++i) {
        const PreparedItem& item = page.items[i];
        // Footer items are left out, and each drawn item gets a P or Figure tag by its kind. Items
        // that drawsContent rejects are skipped too, so MCIDs here are positions in content, not
        // page item indices.
        if (item.bandRole != BandRole::PageFooter && drawsContent(item))
            content.push_back({item.is<TextContent>() ? "P" : "Figure", {}, i});
    }
    // A fresh DocumentReading is enough here: the title state changes only heading roles, not
    // which lines head a table.
    DocumentReading reading;
    PageAssembler assembler(page, content, reading);
    assembler.assemble();
    if (const ReadingLine* used = assembler.runningHeadingsUsed())
        for (int mcid : used->mcids)
            headings[content[mcid].item] = true;
    return headings;
}

std::vector<StructNode> pageStructure(const PreparedPage& page, const std::vector<TaggedContent>& tagged,
                                      DocumentReading& reading)
{
    // A new assembler is built for each page; only reading carries over from one page to the next.
    return PageAssembler(page, tagged, reading).assemble();
}

}  // namespace pt::engine::pdf
