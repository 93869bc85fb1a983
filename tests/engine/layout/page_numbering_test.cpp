// Page numbers and TotalPages# across numbering sections and the two passes.

#include "engine/layout/page_numbering.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace pt::engine::layout {
namespace {

// Runs one pass of a plan: 'p' opens a page, 'R' asks for a restart on the next page,
// 'c' takes that back, 'r' restarts on the current page. Gives "page/total" of every
// page as it stood when the next one opened (or the pass ended).
std::string runPass(PageNumbering& numbering, const std::string& plan, std::size_t& pages)
{
    numbering.startPass();
    pages = 0;
    std::ostringstream shown;
    PageNumbering::Number current;
    auto show = [&] {
        if (pages > 0)
            shown << (shown.tellp() > 0 ? " " : "") << current.page << '/' << current.total;
    };
    for (char step : plan) {
        switch (step) {
        case 'p':
            show();
            current = numbering.pageOpened(pages++);
            break;
        case 'R': numbering.setRestartPending(true); break;
        case 'c': numbering.setRestartPending(false); break;
        case 'r': current = numbering.restartAt(pages - 1); break;
        }
    }
    show();
    return shown.str();
}

TEST(PageNumbering, SectionsNumberTheirPagesAndCountThemOnTheSecondPass)
{
    struct Case {
        const char* plan;
        const char* firstPass;
        const char* secondPass;
    };
    const Case cases[] = {
        {"ppp", "1/0 2/0 3/0", "1/3 2/3 3/3"},
        {"ppRppp", "1/0 2/0 1/0 2/0 3/0", "1/2 2/2 1/3 2/3 3/3"},
        {"pprpp", "1/0 1/0 2/0 3/0", "1/1 1/3 2/3 3/3"},
        {"pRcpp", "1/0 2/0 3/0", "1/3 2/3 3/3"},  // taken back before the page opened
        {"prrp", "1/0 2/0", "1/2 2/2"},           // the first page already begins one
        {"pRpRpRp", "1/0 1/0 1/0 1/0", "1/1 1/1 1/1 1/1"},
        {"pprrpp", "1/0 1/0 2/0 3/0", "1/1 1/3 2/3 3/3"},  // no section of its own twice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plan);
        PageNumbering numbering;
        std::size_t pages = 0;
        EXPECT_EQ(runPass(numbering, c.plan, pages), c.firstPass);
        numbering.keepTotals(pages);
        EXPECT_EQ(runPass(numbering, c.plan, pages), c.secondPass);
    }
}

TEST(PageNumbering, APendingRestartDoesNotOutliveThePass)
{
    PageNumbering numbering;
    numbering.setRestartPending(true);
    numbering.startPass();
    numbering.pageOpened(0);
    const PageNumbering::Number second = numbering.pageOpened(1);
    EXPECT_EQ(second.page, 2);
}

TEST(PageNumbering, PagesBeyondTheFirstPassHaveNoTotal)
{
    PageNumbering numbering;
    numbering.startPass();
    numbering.pageOpened(0);
    numbering.pageOpened(1);
    numbering.keepTotals(2);
    numbering.startPass();
    EXPECT_EQ(numbering.pageOpened(0).total, 2);
    EXPECT_EQ(numbering.pageOpened(1).total, 2);
    // A second pass that runs longer (a script counting on its own) shows 0 there.
    EXPECT_EQ(numbering.pageOpened(2).total, 0);
    EXPECT_EQ(numbering.pageOpened(2).page, 3);
}

}  // namespace
}  // namespace pt::engine::layout
