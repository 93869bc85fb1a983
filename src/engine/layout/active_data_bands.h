#pragma once
// The data bands being iterated, outermost first, and how far each has gone: whether
// its header printed and which of its groups are open. A new page prints their headers
// again from this.

#include "engine/layout/band_tree.h"
#include "engine/layout/data_cursor.h"
#include "engine/layout/page_cursor.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace pt::engine::layout {

class ActiveDataBands {
public:
    struct Entry {
        const DataNode* node = nullptr;
        DataCursor* cursor = nullptr;
        bool headerPrinted = false;
        std::size_t openGroups = 0;
        int line = 0;
        // Where the header and the open groups' headers began printing.
        PageMark headerAt;
        std::vector<PageMark> groupsAt;
    };

    // A data band iterated for as long as it lives, innermost last.
    class Scope {
    public:
        Scope(ActiveDataBands& bands, const DataNode& node, DataCursor* cursor);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Entry& entry() { return entry_; }

    private:
        ActiveDataBands& bands_;
        Entry entry_;
    };

    // Whether a band being iterated walks this data source.
    bool iterates(const DataCursor* cursor) const;
    // The headers a new page prints again, in order: data headers already printed and
    // the headers of the open groups that ask for it, but not the band whose lack of
    // room opened the page, which prints there itself, nor those in the section kept
    // together that moves there from `lifted` on.
    std::vector<const model::Band*> headersToReprint(const model::Band* breaking,
                                                     const std::optional<PageMark>& lifted = {}) const;

private:
    std::vector<const Entry*> entries_;
};

}  // namespace pt::engine::layout
