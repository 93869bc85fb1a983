#pragma once
// Iterating data bands over their rows: filters, groups opening and closing, headers
// and footers, and detail bands under each row. The walker decides what prints and in
// which order; the band engine behind DataBandHost prints it.

#include "engine/core/variant.h"
#include "engine/layout/active_data_bands.h"
#include "engine/layout/band_tree.h"
#include "engine/layout/data_cursor.h"
#include "engine/layout/page_cursor.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace pt::engine::layout {

// What the walker asks of the band engine.
class DataBandHost {
public:
    virtual ~DataBandHost() = default;

    // The data source a band iterates, or null when it names none.
    virtual DataCursor* cursorOf(const model::Band& band) = 0;
    // A row is about to be considered: it costs a step, and the band's filter decides.
    virtual bool rowPasses(const model::Band& band) = 0;
    // The value of a group header's condition on the current row.
    virtual Variant groupValue(const model::Band& header) = 0;
    // The row number [Line] shows from now on.
    virtual void setLine(int line) = 0;
    // A header, footer or group band; false when it did not print.
    virtual bool printBand(const model::Band& band) = 0;
    // One row of a data band; false when it did not print.
    virtual bool printRow(const model::Band& band) = 0;
    // A band of several columns prints each row with its detail bands in a cell of the
    // band's columns: across, then down. True when the cell begins a row of cells.
    virtual bool openColumnCell(const model::Band& band) = 0;
    virtual void closeColumnCell(const model::Band& band) = 0;
    // A new page (or column) before a row; before a group, page numbers start again or go on.
    virtual void newPage() = 0;
    virtual void newGroupPage(bool restartNumbers) = 0;
    // Page numbers start again on the current page.
    virtual void restartPageNumbers() = 0;
};

class DataBandWalker {
public:
    // `page` is where bands go: sections kept together are marked on it.
    DataBandWalker(DataBandHost& host, PageCursor& page) : host_(host), page_(page) {}

    // Prints a data band over its rows with its groups and detail bands; false when
    // it printed no row.
    bool print(const DataNode& node);

    // The headers a new page prints again (see ActiveDataBands).
    std::vector<const model::Band*> headersToReprint(const model::Band* breaking,
                                                     const std::optional<PageMark>& lifted = {}) const
    {
        return active_.headersToReprint(breaking, lifted);
    }

private:
    using KeepId = PageCursor::KeepId;
    // The sections of one data band's walk kept together on a page.
    struct Keeps {
        std::optional<KeepId> band;                 // KeepTogether: header, rows and footer
        std::vector<std::optional<KeepId>> groups;  // each open group kept together
        std::optional<KeepId> headers;              // headers waiting for their first row
    };

    // `began`: where the row began, or its row of cells when the band has columns.
    void printRow(const DataNode& node, ActiveDataBands::Entry& active, Keeps& keeps, PageMark& began);
    bool detailsEmpty(const DataNode& node);
    std::vector<Variant> groupValues(const DataNode& node);
    void openGroup(ActiveDataBands::Entry& active, std::size_t group, Keeps& keeps);
    void closeGroups(ActiveDataBands::Entry& active, std::size_t downTo, Keeps& keeps);
    void printFooter(const DataNode& node, DataCursor* cursor);
    void endKeep(std::optional<KeepId>& keep);

    DataBandHost& host_;
    PageCursor& page_;
    ActiveDataBands active_;
};

}  // namespace pt::engine::layout
