// Pages handed over one by one: each arrives as soon as it is finished, already in its
// final form (totals from the first pass, numbers, kept groups, reprinted headers).

#include "layout_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace pt::engine::layout::testing {
namespace {

// Keeps a copy of every page and notes how far the data had been read when it came.
class RecordingSink final : public PageSink {
public:
    explicit RecordingSink(const Dataset* data) : data_(data) {}
    void addPage(const PreparedPage& page) override
    {
        pages.push_back(page);
        rowsReadAtArrival.push_back(data_ ? data_->recNo() : 0);
    }
    std::vector<PreparedPage> pages;
    std::vector<std::size_t> rowsReadAtArrival;

private:
    const Dataset* data_;
};

// What a page shows: every item's name, box and text, in drawing order.
std::vector<std::string> contentOf(const PreparedPage& page)
{
    std::vector<std::string> out;
    for (const auto& item : page.items) {
        std::ostringstream line;
        line << item.name << " @" << item.box.x << ',' << item.box.y << ' ' << item.box.w << 'x' << item.box.h
             << ' ' << textOf(item);
        out.push_back(line.str());
    }
    return out;
}

struct Streamed {
    RecordingSink sink;
    ErrorSink errors;
    int endDocCalls = 0;
};

void prepareInto(Streamed& out, const model::Report& report, const std::vector<NamedData>& data,
                 std::uint64_t stepBudget = script::StepBudget::kDefaultSteps)
{
    static const FormatSettings settings;
    PrepareEnvironment env{settings, {}, {}, out.errors, sharedFonts(), DateTime{46000.5}, {}};
    env.stepBudget = stepBudget;
    for (const auto& d : data)
        env.dataSources.push_back({d.userName, d.dataset.get()});
    env.onEndDoc = [&out] { ++out.endDocCalls; };
    prepareReport(report, env, out.sink);
}

model::Report loadFixture(const std::string& name)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath(name), loadErrors);
    EXPECT_TRUE(loadErrors.empty()) << loadErrors.lines().front();
    return report;
}

// Groups of the given sizes, named A, B, C...; a row's amount is its number from 1.
std::shared_ptr<MemoryDataset> groupedRows(const std::vector<int>& sizes)
{
    std::vector<std::vector<Variant>> rows;
    int n = 0;
    for (std::size_t g = 0; g < sizes.size(); ++g) {
        const std::string cat(1, char('A' + g));
        for (int i = 1; i <= sizes[g]; ++i) {
            ++n;
            rows.push_back({Variant(cat), Variant(cat + std::to_string(i)), Variant(std::int64_t(n))});
        }
    }
    return table({{"cat", FieldType::String}, {"name", FieldType::String}, {"amount", FieldType::Integer}},
                 std::move(rows));
}

std::shared_ptr<MemoryDataset> namedItems(int count)
{
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({Variant("Item " + std::to_string(i))});
    return table({{"name", FieldType::String}}, std::move(rows));
}

struct HandoverCase {
    const char* fixture;
    std::shared_ptr<MemoryDataset> (*data)();
    std::size_t minimumPages;
};

const HandoverCase kHandoverCases[] = {
    // two passes, page totals, groups kept together and reprinted on new pages
    {"handover.fr3",
     [] {
         return groupedRows({3, 12, 7, 20, 2, 9, 11, 4});
     },
     5},
    // two passes with a title and a header left off the first page
    {"pages.fr3", [] { return std::shared_ptr<MemoryDataset>(); }, 3},
    // groups kept together
    {"keep_together.fr3",
     [] {
         return groupedRows({2, 3, 1, 4, 2});
     },
     3},
    // a group header printed again on each page
    {"group_reprint.fr3",
     [] {
         return groupedRows({14, 20});
     },
     3},
    // one pass, a page header on every page
    {"list.fr3", [] { return namedItems(120); }, 4},
};

class PageHandover : public ::testing::TestWithParam<HandoverCase> {};

TEST_P(PageHandover, PagesArriveWhileTheDataIsStillBeingReadAndEqualTheWholeReport)
{
    const HandoverCase& c = GetParam();
    const model::Report report = loadFixture(c.fixture);
    const auto data = c.data();
    std::vector<NamedData> sources;
    if (data)
        sources.push_back({"frxDsReport1", data});

    Streamed streamed{RecordingSink(data.get())};
    prepareInto(streamed, report, sources);
    ASSERT_TRUE(streamed.errors.empty()) << streamed.errors.lines().front();
    EXPECT_EQ(streamed.endDocCalls, 1);

    const Outcome whole = prepareReportFrom(report, sources);
    const std::vector<PreparedPage>& pages = streamed.sink.pages;
    ASSERT_GE(pages.size(), c.minimumPages);
    ASSERT_EQ(pages.size(), whole.report.pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_EQ(contentOf(pages[p]), contentOf(whole.report.pages[p]));
    }
    if (data) {
        // Handed over one by one: the first page long before the last row was read,
        // and each page before the rows of the pages after it.
        const auto& read = streamed.sink.rowsReadAtArrival;
        EXPECT_LT(read.front(), data->recordCount() / 2);
        for (std::size_t p = 1; p < read.size(); ++p)
            EXPECT_LE(read[p - 1], read[p]);
        EXPECT_LT(read[read.size() - 2], data->recordCount());
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PageHandover, ::testing::ValuesIn(kHandoverCases),
                         [](const ::testing::TestParamInfo<HandoverCase>& test) {
                             std::string name = test.param.fixture;
                             return name.substr(0, name.find('.'));
                         });

TEST(PageHandoverContent, EveryPageIsFinalWhenItArrives)
{
    const std::vector<int> sizes{3, 12, 7, 20, 2, 9, 11, 4};
    const auto data = groupedRows(sizes);
    Streamed streamed{RecordingSink(data.get())};
    prepareInto(streamed, loadFixture("handover.fr3"), {{"frxDsReport1", data}});
    ASSERT_TRUE(streamed.errors.empty()) << streamed.errors.lines().front();
    const std::vector<PreparedPage>& pages = streamed.sink.pages;
    const std::size_t total = pages.size();
    ASSERT_GE(total, 5u);

    std::vector<std::string> subtotals;
    for (std::size_t p = 0; p < total; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const PreparedPage& page = pages[p];
        // The total of the first pass is on every page, the first one included.
        const auto numbers = itemsNamed(page, "Numbers");
        ASSERT_EQ(numbers.size(), 1u);
        EXPECT_EQ(textOf(*numbers[0]), std::to_string(p + 1) + "/" + std::to_string(total));
        // The first row of a page comes below a group title: its group begins there,
        // or its header is printed again.
        EXPECT_EQ(page.items.front().name, "Heading");
        const auto named = [&page](const char* name) {
            return std::find_if(page.items.begin(), page.items.end(),
                                [name](const PreparedItem& item) { return item.name == name; });
        };
        EXPECT_LT(named("GroupTitle"), named("Row"));
        for (const auto* item : itemsNamed(page, "Subtotal"))
            subtotals.push_back(textOf(*item));
        // A group that fits on a page is never cut: its title, rows and footer share it.
        for (const auto* title : itemsNamed(page, "GroupTitle")) {
            const std::string cat = textOf(*title).substr(6);
            const int size = sizes[std::size_t(cat[0] - 'A')];
            if (size > 10)
                continue;
            int rows = 0;
            for (const auto* row : itemsNamed(page, "Row"))
                rows += textOf(*row).substr(0, 1) == cat ? 1 : 0;
            EXPECT_EQ(rows, size) << "group " << cat;
        }
    }
    std::vector<std::string> expected;
    int n = 0;
    for (const int size : sizes) {
        int sum = 0;
        for (int i = 0; i < size; ++i)
            sum += ++n;
        expected.push_back("Sum " + std::to_string(sum));
    }
    EXPECT_EQ(subtotals, expected);
}

TEST(PageHandoverContent, AFailedPreparationHasHandedOverThePagesBeforeTheError)
{
    const auto data = namedItems(400);
    Streamed streamed{RecordingSink(data.get())};
    // Enough steps for a few pages, not for the whole listing.
    prepareInto(streamed, loadFixture("list.fr3"), {{"frxDsReport1", data}}, 5000);
    ASSERT_FALSE(streamed.errors.empty());
    EXPECT_EQ(streamed.endDocCalls, 0);
    ASSERT_FALSE(streamed.sink.pages.empty());
    const Outcome whole = prepareReportFrom(loadFixture("list.fr3"), {{"frxDsReport1", data}}, {}, 5000);
    ASSERT_EQ(streamed.sink.pages.size(), whole.report.pages.size());
    EXPECT_EQ(contentOf(streamed.sink.pages.back()), contentOf(whole.report.pages.back()));
}

TEST(PageHandoverContent, AnErrorOfTheSinkReachesTheCallerAsItIs)
{
    struct FailingSink final : PageSink {
        void addPage(const PreparedPage&) override
        {
            if (++pages == 2)
                throw std::runtime_error("no room for page 2");
        }
        int pages = 0;
    } sink;
    static const FormatSettings settings;
    ErrorSink errors;
    const auto data = namedItems(120);
    PrepareEnvironment env{
        settings, {{"frxDsReport1", data.get()}}, {}, errors, sharedFonts(), DateTime{46000.5}, {}};
    bool ended = false;
    env.onEndDoc = [&] { ended = true; };
    const model::Report report = loadFixture("list.fr3");
    try {
        prepareReport(report, env, sink);
        ADD_FAILURE() << "the sink's error was swallowed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "no room for page 2");
    }
    EXPECT_EQ(sink.pages, 2);
    EXPECT_TRUE(errors.empty());  // not an error of the report
    EXPECT_FALSE(ended);
}

}  // namespace
}  // namespace pt::engine::layout::testing
