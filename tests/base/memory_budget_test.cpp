/*
 * Checks MemoryBudget, which keeps a running total of the bytes held by MemoryCharge objects. A
 * charge adds to used() when it is made or grows, and gives its bytes back when it is destroyed,
 * released or assigned over. A request past the limit throws MemoryBudgetExceeded, which can be
 * caught as std::bad_alloc, and leaves every count as it was. The last test has two threads charge
 * the same budget at once.
 */
#include "base/memory_budget.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace pt {
namespace {

TEST(MemoryBudget, ChargesAreHeldUntilTheyGo)
{
    MemoryBudget budget(1000);
    {
        MemoryCharge first = budget.charge(600);
        EXPECT_EQ(budget.used(), 600u);
        MemoryCharge second = budget.charge(400);
        EXPECT_EQ(budget.used(), 1000u);
    }
    EXPECT_EQ(budget.used(), 0u);
}

TEST(MemoryBudget, AChargePastTheLimitThrowsAndTakesNothing)
{
    MemoryBudget budget(1000);
    MemoryCharge held = budget.charge(700);
    const struct {
        const char* label;
        std::size_t bytes;
    } cases[] = {{"one byte too many", 301}, {"far too many", std::size_t(-1)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(budget.charge(c.bytes), MemoryBudgetExceeded);
        EXPECT_THROW(budget.requireRoom(c.bytes), MemoryBudgetExceeded);
        // A refused grow leaves the charge at its old 700 bytes, as the next line checks.
        EXPECT_THROW(held.grow(c.bytes), MemoryBudgetExceeded);
        EXPECT_EQ(held.bytes(), 700u);
        EXPECT_EQ(budget.used(), 700u);
    }
    // 700 + 300 reaches the limit of 1000 exactly, and reaching it is allowed.
    EXPECT_NO_THROW(budget.requireRoom(300));
    EXPECT_EQ(budget.used(), 700u) << "requireRoom takes nothing";
}

TEST(MemoryBudget, TheErrorIsTheOutOfMemoryError)
{
    MemoryBudget budget(1);
    // Catching std::bad_alloc shows that code which only handles that type also handles a refused
    // charge.
    try {
        budget.charge(2);
        FAIL() << "no error";
    } catch (const std::bad_alloc& error) {
        EXPECT_STREQ(error.what(), "Out of memory");
    }
}

TEST(MemoryCharge, GrowsMovesAndGivesBackOnce)
{
    MemoryBudget budget(1000);
    // A charge bound to the budget but starting at zero bytes; grow and growTo add to it later.
    MemoryCharge charge(&budget);
    charge.grow(100);
    charge.growTo(250);
    charge.growTo(200);  // never shrinks
    EXPECT_EQ(charge.bytes(), 250u);
    MemoryCharge moved = std::move(charge);
    EXPECT_EQ(budget.used(), 250u);
    MemoryCharge other = budget.charge(50);
    other = std::move(moved);  // other's 50 go back, moved's 250 stay
    EXPECT_EQ(budget.used(), 250u);
    other.release();
    EXPECT_EQ(budget.used(), 0u);
}

TEST(MemoryCharge, WithoutABudgetHoldsNothingAndNeverFails)
{
    MemoryCharge charge;
    EXPECT_NO_THROW(charge.grow(std::size_t(-1)));
    EXPECT_EQ(charge.bytes(), 0u);
}

TEST(MemoryBudget, ChargesFromTwoThreadsNeverPassTheLimit)
{
    constexpr int kTakes = 20000;
    // Each thread tries kTakes one-byte charges, 40000 in all, so exactly 20000 must succeed and
    // 20000 be refused, whatever the interleaving.
    MemoryBudget budget(kTakes);  // room for exactly one thread's charges
    // Each thread pushes only into its own vector and counter, so the budget is the only state the
    // threads share.
    std::vector<MemoryCharge> kept[2];
    int refused[2] = {0, 0};
    auto take = [&](int side) {
        for (int i = 0; i < kTakes; ++i) {
            try {
                kept[side].push_back(budget.charge(1));
            } catch (const MemoryBudgetExceeded&) {
                ++refused[side];
            }
        }
    };
    std::thread other(take, 1);
    take(0);
    other.join();
    EXPECT_EQ(budget.used(), std::size_t(kTakes));
    EXPECT_EQ(refused[0] + refused[1], kTakes);
    // Clearing destroys the kept charges, and each one gives its byte back.
    kept[0].clear();
    kept[1].clear();
    EXPECT_EQ(budget.used(), 0u);
}

}  // namespace
}  // namespace pt
