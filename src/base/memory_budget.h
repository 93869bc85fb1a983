#pragma once
// The memory one run may take for its large pieces: decoded pictures, the template model,
// the rows of the queries, the strings a script makes and the pages on their way to the
// exporter. Each charges what it is about to allocate and gives it back when it goes, so
// inputs that stay within their own bounds still cannot add up to more than the machine
// has. Charges come from the preparing and the exporting thread alike.

#include <atomic>
#include <cstddef>
#include <new>

namespace pt {

// A charge the budget cannot take. A std::bad_alloc, so the run prints it as the
// platform's out-of-memory error and no script handler or ignored expression error turns
// it into a value.
class MemoryBudgetExceeded : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "Out of memory"; }
};

class MemoryCharge;

class MemoryBudget {
public:
    // The whole run's budget in bytes: 1 GiB. A million-row budget listing charges a
    // small part of it; the PDF it writes is kept in memory besides and is not charged.
    static constexpr std::size_t kRunBytes = std::size_t{1} << 30;

    explicit MemoryBudget(std::size_t limitBytes = kRunBytes) : limit_(limitBytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // A charge of `bytes`, held until the charge goes. Throws MemoryBudgetExceeded, taking
    // nothing, when the budget has less room left.
    MemoryCharge charge(std::size_t bytes);
    // Throws MemoryBudgetExceeded when `bytes` more would not fit now; takes nothing. For
    // a value made and handed on at once, whose lifetime nobody tracks.
    void requireRoom(std::size_t bytes) const;

    std::size_t limit() const { return limit_; }
    std::size_t used() const { return used_.load(std::memory_order_relaxed); }

private:
    friend class MemoryCharge;
    void take(std::size_t bytes);
    void giveBack(std::size_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }

    const std::size_t limit_;
    std::atomic<std::size_t> used_{0};
};

// Bytes held from a budget, given back when the charge is destroyed. A charge without a
// budget holds nothing and never fails: pieces made outside a run are not counted.
class MemoryCharge {
public:
    MemoryCharge() = default;
    // An empty charge on `budget` (may be null), grown as its owner grows.
    explicit MemoryCharge(MemoryBudget* budget) : budget_(budget) {}
    MemoryCharge(MemoryCharge&& other) noexcept;
    MemoryCharge& operator=(MemoryCharge&& other) noexcept;
    ~MemoryCharge() { release(); }

    // Takes `bytes` more; throws MemoryBudgetExceeded, holding what it held, when they do
    // not fit.
    void grow(std::size_t bytes);
    // Grows to hold `total` bytes; never shrinks.
    void growTo(std::size_t total)
    {
        if (total > bytes_)
            grow(total - bytes_);
    }
    void release();

    std::size_t bytes() const { return bytes_; }
    MemoryBudget* budget() const { return budget_; }

private:
    friend class MemoryBudget;
    MemoryBudget* budget_ = nullptr;
    std::size_t bytes_ = 0;
};

}  // namespace pt
