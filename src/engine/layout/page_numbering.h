#pragma once
// Page numbers and TotalPages#: numbering restarts where a page or group asks for it,
// and the total of a page is the length of its numbering section, known only after a
// first pass has laid out every page.

#include <cstddef>
#include <vector>

namespace pt::engine::layout {

class PageNumbering {
public:
    struct Number {
        int page = 0;   // Page#: 1 at the start of each section
        int total = 0;  // TotalPages#: 0 until a first pass has counted
    };

    // A pass begins at page index 0 with no restart asked for; totals counted by an
    // earlier pass stay.
    void startPass();
    // The next page opened starts a new section (or, with false, no longer does).
    void setRestartPending(bool pending) { restartPending_ = pending; }
    // Page `index` was opened: a pending restart makes it a section's first page.
    Number pageOpened(std::size_t index);
    // Page `index` begins a section from now on.
    Number restartAt(std::size_t index);
    Number numberOf(std::size_t index) const;
    // The sections of the pass just run, `pageCount` pages long, give the totals of the
    // next one.
    void keepTotals(std::size_t pageCount);

private:
    std::vector<std::size_t> sectionStarts_{0};  // page indexes
    std::vector<int> totals_;                    // per page, from the first pass
    bool restartPending_ = false;
};

}  // namespace pt::engine::layout
