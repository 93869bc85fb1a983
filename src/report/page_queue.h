#pragma once
// A bounded hand-over of finished pages from the thread that prepares them to the thread
// that exports them. The preparing side waits when the exporter is a few pages behind,
// so the pages in flight stay few whatever the report's length.

#include "base/memory_budget.h"
#include "engine/prepared/prepared_report.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace pt::report {

// A finished page on its way to the exporter, with what it holds of the run's memory
// budget until it is destroyed.
struct PageInFlight {
    engine::PreparedPage page;
    MemoryCharge charge;
};

class PageQueue {
public:
    explicit PageQueue(std::size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

    // Waits for room, then queues the page; false, with the page dropped, once the queue
    // is cancelled.
    bool push(PageInFlight page);
    // Waits for the next page; none once the queue is closed and empty, or cancelled.
    std::optional<PageInFlight> pop();
    // An exported page goes back to be destroyed by the next push(), on the preparing
    // thread: memory is freed by the thread that allocated it, which keeps the allocator's
    // arenas apart instead of contended.
    void giveBack(PageInFlight page);
    // No more pages come: pop() gives those queued, then none.
    void close();
    // Nobody wants the pages any more: those queued are dropped and neither side waits.
    void cancel();

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<PageInFlight> pages_;
    std::vector<PageInFlight> exported_;
    bool closed_ = false;
    bool cancelled_ = false;
};

}  // namespace pt::report
