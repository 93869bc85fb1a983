// The data band walker alone: rows, filters, groups, master/detail and page breaks in,
// the sequence of what it asks the band engine to print out.

#include "engine/layout/data_band_walker.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pt::engine::layout {
namespace {

// Rows of one text field "v"; a row whose value is "-" fails every band's filter.
std::unique_ptr<MemoryDataset> rowsOf(const std::vector<std::string>& values)
{
    // Each value becomes a one-cell row under the single field "v".
    std::vector<std::vector<Variant>> rows;
    for (const auto& v : values)
        rows.push_back({Variant(v)});
    return std::make_unique<MemoryDataset>(std::vector<FieldInfo>{{"v", FieldType::String}}, std::move(rows));
}

// Writes down every call as a line; each printed band takes 10 px of the page.
class RecordingHost final : public DataBandHost {
public:
    explicit RecordingHost(PageCursor& page) : page_(page) {}

    std::vector<std::string> calls;
    std::map<std::string, std::unique_ptr<DataCursor>> cursors;
    // Stays null in most tests; when it is set, printRow appends the headers that a break at that
    // row would repeat.
    const DataBandWalker* walker = nullptr;  // to note which headers a page break would repeat

    // The cursor is looked up by the band's dataSet. Bands with no data set, or one that the case
    // does not supply, get nullptr.
    DataCursor* cursorOf(const model::Band& band) override
    {
        auto found = cursors.find(band.dataSet);
        return found == cursors.end() ? nullptr : found->second.get();
    }
    bool rowPasses(const model::Band& band) override
    {
        DataCursor* c = cursorOf(band);
        // The filter text is never evaluated: any non-empty filter rejects a row whose "v" is "-".
        // A band without a cursor, or without a filter, passes every row.
        return !(c && !band.filter.empty() && c->value(0) == Variant("-"));
    }
    // A group's condition names the data source whose value it groups by.
    Variant groupValue(const model::Band& header) override { return cursors.at(header.condition)->value(0); }
    // Keeps the line number the walker reports, so that the next printRow can write it as "#n".
    void setLine(int line) override { line_ = line; }
    bool printBand(const model::Band& band) override
    {
        calls.push_back(band.name);
        page_.moveTo(page_.y() + 10);
        return true;
    }
    // Records, for example, "Row#2=b" for the second row of a band over M. A band without a cursor
    // records only "Row#2".
    bool printRow(const model::Band& band) override
    {
        std::string call = band.name + "#" + std::to_string(line_);
        if (DataCursor* c = cursorOf(band))
            call += "=" + c->value(0).get<std::string>();
        calls.push_back(call);
        if (walker)
            for (const model::Band* header : walker->headersToReprint(nullptr))
                calls.back() += " ^" + header->name;
        // Both print calls always return true and move down 10 px. On the 1000 px page used here,
        // no case runs out of room.
        page_.moveTo(page_.y() + 10);
        return true;
    }
    // Opening and closing a cell only record a bracket, "[Row" or "Row]"; neither moves the page
    // position.
    bool openColumnCell(const model::Band& band) override
    {
        calls.push_back("[" + band.name);
        return true;
    }
    void closeColumnCell(const model::Band& band) override { calls.push_back(band.name + "]"); }
    void newPage() override { openPage("new page"); }
    // Records which kind of break was asked for, so expected sequences can tell a plain break from
    // one that restarts numbers.
    void newGroupPage(bool restartNumbers) override
    {
        openPage(restartNumbers ? "new page, numbers restart" : "new page");
    }
    void restartPageNumbers() override { calls.push_back("numbers restart"); }

private:
    // Each break opens a fresh empty page and makes the current position its content top.
    void openPage(const std::string& call)
    {
        calls.push_back(call);
        page_.openPage(PreparedPage{});
        page_.setContentTop(page_.y());
    }

    PageCursor& page_;
    // Starts at 0; only setLine changes it.
    int line_ = 0;
};

// Creates each band on its first request by name and returns the same one afterwards. A later
// dataSet argument is ignored, so b("Row") after b("Row", "M") still reads M.
struct Bands {
    std::map<std::string, std::unique_ptr<model::Band>> all;

    model::Band* operator()(const std::string& name, const std::string& dataSet = "")
    {
        auto& b = all[name];
        if (!b) {
            b = std::make_unique<model::Band>();
            b->name = name;
            b->dataSet = dataSet;
        }
        return b.get();
    }
};

struct Case {
    const char* name;
    std::map<std::string, std::vector<std::string>> data;  // data source -> values of "v"
    // Builds the bands and the tree the walker prints.
    std::function<void(Bands&, DataNode&)> shape;
    std::vector<std::string> expected;
    // What walker.print must return; the cases that print nothing expect false.
    bool printed = true;
};

TEST(DataBandWalker, PrintsHeadersGroupsRowsAndFootersInOrder)
{
    auto plain = [](Bands& b, DataNode& n) {
        n.band = b("Row", "M");
        n.header = b("Header");
        n.footer = b("Footer");
    };
    auto grouped = [](Bands& b, DataNode& n) {
        n.band = b("Row", "M");
        n.header = b("Header");
        n.footer = b("Footer");
        // Giving the group the condition "M" makes groupValue read M's current "v", so a new group
        // starts whenever v changes.
        b("Group")->condition = "M";
        n.groups = {{b("Group"), b("GroupFooter")}};
    };
    auto masterDetail = [](Bands& b, DataNode& n) {
        n.band = b("Master", "M");
        auto detail = std::make_unique<DataNode>();
        detail->band = b("Detail", "D");
        detail->header = b("DetailHeader");
        detail->footer = b("DetailFooter");
        n.details.push_back(std::move(detail));
    };
    const std::vector<Case> cases = {
        {"header, every row numbered, footer",
         {{"M", {"a", "b", "c"}}},
         plain,
         {"Header", "Row#1=a", "Row#2=b", "Row#3=c", "Footer"}},
        {"no rows: nothing at all", {{"M", {}}}, plain, {}, false},
        {"filtered rows are skipped and not numbered",
         {{"M", {"a", "-", "c"}}},
         [&](Bands& b, DataNode& n) {
             plain(b, n);
             // Only the fact that the filter is non-empty matters to RecordingHost; the expression
             // text itself is never read.
             b("Row")->filter = "v <> '-'";
         },
         {"Header", "Row#1=a", "Row#2=c", "Footer"}},
        {"every row filtered out: no header or footer",
         {{"M", {"-", "-"}}},
         [&](Bands& b, DataNode& n) {
             plain(b, n);
             b("Row")->filter = "v <> '-'";
         },
         {},
         false},
        {"footer after each row",
         {{"M", {"a", "b"}}},
         [&](Bands& b, DataNode& n) {
             plain(b, n);
             // With footerAfterEach set, the footer follows every row instead of closing the list
             // once.
             b("Row")->footerAfterEach = true;
         },
         {"Header", "Row#1=a", "Footer", "Row#2=b", "Footer"}},
        {"a group opens and closes on each change, lines count within it",
         {{"M", {"a", "a", "b"}}},
         grouped,
         {"Header", "Group", "Row#1=a", "Row#2=a", "GroupFooter", "Group", "Row#1=b", "GroupFooter",
          "Footer"}},
        {"nested groups: an outer change closes the inner group too",
         {{"M", {"a", "a", "b"}}},
         [](Bands& b, DataNode& n) {
             n.band = b("Row", "M");
             b("Outer")->condition = "M";
             b("Inner")->condition = "M";
             // Both groups read M, so they change together. The outer group opens first and closes
             // last.
             n.groups = {{b("Outer"), b("OuterFooter")}, {b("Inner"), b("InnerFooter")}};
         },
         {"Outer", "Inner", "Row#1=a", "Row#2=a", "InnerFooter", "OuterFooter", "Outer", "Inner", "Row#1=b",
          "InnerFooter", "OuterFooter"}},
        {"RowCount without a data source",
         {},
         [](Bands& b, DataNode& n) {
             n.band = b("Row");
             // With no data set, cursorOf gives nullptr, so the rows are counted by rowCount and
             // recorded without a value.
             b("Row")->rowCount = 2;
         },
         {"Row#1", "Row#2"}},
        {"details print under each master row",
         {{"M", {"a", "b"}}, {"D", {"x", "y"}}},
         masterDetail,
         {"Master#1=a", "DetailHeader", "Detail#1=x", "Detail#2=y", "DetailFooter", "Master#2=b",
          "DetailHeader", "Detail#1=x", "Detail#2=y", "DetailFooter"}},
        {"a master whose details are empty is left out",
         {{"M", {"a", "b"}}, {"D", {}}},
         masterDetail,
         {},
         false},
        {"unless it prints when its details are empty",
         {{"M", {"a"}}, {"D", {}}},
         [&](Bands& b, DataNode& n) {
             masterDetail(b, n);
             // printIfDetailEmpty keeps the master row even though its detail has no rows.
             b("Master")->printIfDetailEmpty = true;
         },
         {"Master#1=a"}},
        {"a detail over its master's own data source is not walked again",
         {{"M", {"a", "b"}}},
         [](Bands& b, DataNode& n) {
             n.band = b("Master", "M");
             b("Master")->printIfDetailEmpty = true;
             auto detail = std::make_unique<DataNode>();
             // The detail reads the same data source as its master. The expected calls show it is
             // not walked again, and the master prints thanks to printIfDetailEmpty.
             detail->band = b("Detail", "M");
             n.details.push_back(std::move(detail));
         },
         {"Master#1=a", "Master#2=b"}},
        {"a multi-column band prints each row in a cell",
         {{"M", {"a", "b"}}},
         [](Bands& b, DataNode& n) {
             n.band = b("Row", "M");
             n.header = b("Header");
             n.footer = b("Footer");
             b("Row")->columns = 2;
         },
         {"Header", "[Row", "Row#1=a", "Row]", "[Row", "Row#2=b", "Row]", "Footer"}},
        {"a multi-column master's cell holds its details, their header and footer",
         {{"M", {"a", "b"}}, {"D", {"x"}}},
         [&](Bands& b, DataNode& n) {
             masterDetail(b, n);
             // With three columns, each master row's cell also holds the detail header, the detail
             // rows and the detail footer before it closes.
             b("Master")->columns = 3;
         },
         {"[Master", "Master#1=a", "DetailHeader", "Detail#1=x", "DetailFooter", "Master]", "[Master",
          "Master#2=b", "DetailHeader", "Detail#1=x", "DetailFooter", "Master]"}},
        {"a group closes outside the cells",
         {{"M", {"a", "b"}}},
         [&](Bands& b, DataNode& n) {
             grouped(b, n);
             // Group headers and footers stay outside the "[Row" and "Row]" brackets; only the
             // rows sit in cells.
             b("Row")->columns = 2;
         },
         {"Header", "Group", "[Row", "Row#1=a", "Row]", "GroupFooter", "Group", "[Row", "Row#1=b", "Row]",
          "GroupFooter", "Footer"}},
        {"a data band starting new pages breaks before every row but the first",
         {{"M", {"a", "b"}}},
         [](Bands& b, DataNode& n) {
             n.band = b("Row", "M");
             b("Row")->startNewPage = true;
         },
         {"Row#1=a", "new page", "Row#2=b"}},
        {"a group starting a new page restarts page numbers when asked",
         {{"M", {"a", "b"}}},
         [&](Bands& b, DataNode& n) {
             grouped(b, n);
             b("Group")->startNewPage = true;
             // The expected calls show that both groups break with a restart, the first one too,
             // because the header is already on the page.
             b("Group")->resetPageNumbers = true;
         },
         // The first group finds the header on the page, so it breaks there too.
         {"Header", "new page, numbers restart", "Group", "Row#1=a", "GroupFooter",
          "new page, numbers restart", "Group", "Row#1=b", "GroupFooter", "Footer"}},
        {"a group resetting page numbers without a new page",
         {{"M", {"a", "b"}}},
         [&](Bands& b, DataNode& n) {
             grouped(b, n);
             // Without startNewPage, each group only records "numbers restart" and goes on on the
             // same page.
             b("Group")->resetPageNumbers = true;
         },
         {"Header", "numbers restart", "Group", "Row#1=a", "GroupFooter", "numbers restart", "Group",
          "Row#1=b", "GroupFooter", "Footer"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh 100 by 1000 page, a fresh host and fresh cursors, so no
        // state carries over between cases.
        PageCursor page;
        page.setArea(PageArea{0, 0, 100, 1000});
        page.openPage(PreparedPage{});
        RecordingHost host(page);
        std::vector<std::unique_ptr<Dataset>> datasets;
        // The datasets vector owns the rows; the cursors added to host read them.
        for (const auto& [name, values] : c.data) {
            datasets.push_back(rowsOf(values));
            host.cursors[name] = std::make_unique<DataCursor>(name, *datasets.back());
        }
        Bands bands;
        DataNode root;
        // shape fills the root node and creates its bands through the shared Bands store.
        c.shape(bands, root);
        DataBandWalker walker(host, page);
        EXPECT_EQ(walker.print(root), c.printed);
        EXPECT_EQ(host.calls, c.expected);
    }
}

TEST(DataBandWalker, RowsKnowTheHeadersANewPageRepeats)
{
    Bands b;
    DataNode master;
    master.band = b("Master", "M");
    master.header = b("MasterHeader");
    // The master header, the group and the detail header are all marked to reprint, but the group
    // has no footer.
    b("MasterHeader")->reprintOnNewPage = true;
    b("Group")->condition = "M";
    b("Group")->reprintOnNewPage = true;
    master.groups = {{b("Group"), nullptr}};
    auto detail = std::make_unique<DataNode>();
    detail->band = b("Detail", "D");
    detail->header = b("DetailHeader");
    b("DetailHeader")->reprintOnNewPage = true;
    master.details.push_back(std::move(detail));

    PageCursor page;
    page.setArea(PageArea{0, 0, 100, 1000});
    page.openPage(PreparedPage{});
    RecordingHost host(page);
    auto m = rowsOf({"a"});
    auto d = rowsOf({"x"});
    host.cursors["M"] = std::make_unique<DataCursor>("M", *m);
    host.cursors["D"] = std::make_unique<DataCursor>("D", *d);
    DataBandWalker walker(host, page);
    // Setting walker after construction makes each printRow record headersToReprint(nullptr) at
    // that moment. The detail row adds DetailHeader to its master's two.
    host.walker = &walker;
    ASSERT_TRUE(walker.print(master));
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"MasterHeader", "Group", "Master#1=a ^MasterHeader ^Group",
                                        "DetailHeader", "Detail#1=x ^MasterHeader ^Group ^DetailHeader"}));
    // Once print has returned, no data band is being walked, so nothing would be repeated.
    EXPECT_TRUE(walker.headersToReprint(nullptr).empty()) << "nothing is iterated once the walk ends";
}

TEST(DataBandWalker, KeepTogetherSectionsAreClosedAsTheyOpen)
{
    // A master kept together with its details, a header kept with the first row and a
    // footer kept with the last: every mark set is ended, so nothing stays kept after.
    Bands b;
    DataNode master;
    master.band = b("Master", "M");
    master.header = b("Header");
    master.footer = b("Footer");
    // keepTogether, keepHeader and keepFooter are all set on the master, so a walk over two master
    // rows opens and must close each kind of kept section.
    b("Master")->keepTogether = true;
    b("Master")->keepHeader = true;
    b("Master")->keepFooter = true;
    auto detail = std::make_unique<DataNode>();
    detail->band = b("Detail", "D");
    master.details.push_back(std::move(detail));

    PageCursor page;
    page.setArea(PageArea{0, 0, 100, 1000});
    page.openPage(PreparedPage{});
    RecordingHost host(page);
    auto m = rowsOf({"a", "b"});
    auto d = rowsOf({"x"});
    host.cursors["M"] = std::make_unique<DataCursor>("M", *m);
    host.cursors["D"] = std::make_unique<DataCursor>("D", *d);
    // Moves below the page top, where the comment says kept sections count.
    page.moveTo(50);  // below the page's top, where kept sections count
    DataBandWalker walker(host, page);
    ASSERT_TRUE(walker.print(master));
    // An empty result from liftKeptSection means no kept section was left open after the walk.
    EXPECT_FALSE(page.liftKeptSection().has_value());
}

}  // namespace
}  // namespace pt::engine::layout
