/*
 * One mutex and one condition variable guard the queue. Every change notifies all waiters, since
 * the producer waits for room and the consumer waits for pages, a close or a cancel. Pages
 * returned through giveBack sit in exported_ until the next push swaps them into a local vector,
 * which is destroyed after the lock is released. cancel drops queued pages the same way, outside
 * the lock.
 */
#include "report/page_queue.h"

#include <utility>

namespace pt::report {

bool PageQueue::push(PageInFlight page)
{
    std::vector<PageInFlight> exported;  // destroyed here, after the lock
    std::unique_lock lock(mutex_);
    // Waits until there is room or the queue is cancelled.
    changed_.wait(lock, [&] { return cancelled_ || pages_.size() < capacity_; });
    // Taken even when cancelled, so pages already given back are still freed by this call.
    exported.swap(exported_);
    if (cancelled_)
        return false;
    pages_.push_back(std::move(page));
    lock.unlock();
    changed_.notify_all();
    return true;
}

void PageQueue::giveBack(PageInFlight page)
{
    const std::lock_guard lock(mutex_);
    exported_.push_back(std::move(page));
}

std::optional<PageInFlight> PageQueue::pop()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return cancelled_ || closed_ || !pages_.empty(); });
    // After close(), queued pages still come out; only an empty closed queue ends pop.
    if (cancelled_ || pages_.empty())
        return std::nullopt;
    std::optional<PageInFlight> page(std::move(pages_.front()));
    pages_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return page;
}

void PageQueue::close()
{
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

void PageQueue::cancel()
{
    std::deque<PageInFlight> dropped;
    {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
        // The dropped pages are destroyed when this function returns, outside the lock.
        dropped.swap(pages_);
    }
    changed_.notify_all();
}

}  // namespace pt::report
