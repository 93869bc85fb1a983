/*
 * Tracks bytes against one limit shared across threads. Charges take bytes through a
 * compare-and-swap loop and give them back when released or destroyed.
 */
#include "base/memory_budget.h"

#include <algorithm>
#include <utility>

namespace pt {

MemoryCharge MemoryBudget::charge(std::size_t bytes)
{
    MemoryCharge charge(this);
    charge.grow(bytes);
    return charge;
}

void MemoryBudget::requireRoom(std::size_t bytes) const
{
    const std::size_t used = used_.load(std::memory_order_relaxed);
    // The min stops the room from wrapping below zero. With limit 100 and used 70, a 40-byte
    // request throws.
    if (bytes > limit_ - std::min(used, limit_))
        throw MemoryBudgetExceeded();
}

void MemoryBudget::take(std::size_t bytes)
{
    std::size_t used = used_.load(std::memory_order_relaxed);
    // compare_exchange_weak reloads `used` on failure, so the room is checked again against the
    // newer total before each retry.
    do {
        if (bytes > limit_ - std::min(used, limit_))
            throw MemoryBudgetExceeded();
    } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
}

// The source is left holding zero bytes, so its destructor gives nothing back.
MemoryCharge::MemoryCharge(MemoryCharge&& other) noexcept
    : budget_(other.budget_), bytes_(std::exchange(other.bytes_, 0))
{
}

MemoryCharge& MemoryCharge::operator=(MemoryCharge&& other) noexcept
{
    if (this != &other) {
        release();
        budget_ = other.budget_;
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void MemoryCharge::grow(std::size_t bytes)
{
    if (!budget_ || bytes == 0)
        return;
    budget_->take(bytes);
    bytes_ += bytes;
}

void MemoryCharge::release()
{
    if (budget_ && bytes_)
        budget_->giveBack(bytes_);
    bytes_ = 0;
}

}  // namespace pt
