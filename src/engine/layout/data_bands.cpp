// The band engine's side of walking data bands: data sources, filters and group
// conditions evaluated by the script, and rows printed in cells across a band's columns.

#include "engine/layout/report_builder.h"

#include "base/strings.h"
#include "engine/script/variant_ops.h"

#include <algorithm>

namespace pt::engine::layout {

DataCursor* ReportBuilder::cursorOf(const model::Band& band)
{
    // A non-empty dataSetName is preferred over dataSet; with both empty the band iterates no
    // source.
    const std::string& name = band.dataSetName.empty() ? band.dataSet : band.dataSetName;
    if (name.empty())
        return nullptr;
    return context_.cursor(name);
}

bool ReportBuilder::rowPasses(const model::Band& band)
{
    // The step is spent before the filter check, so every row considered costs one, even with no
    // filter.
    budget_.spend();  // RowCount may ask for any number of rows
    // A filter of only whitespace lets every row pass.
    if (trimView(band.filter).empty())
        return true;
    currentObject_ = band.name;
    return script::toBoolean(interpreter_.evaluate(band.filter), interpreter_.rules());
}

Variant ReportBuilder::groupValue(const model::Band& header)
{
    currentObject_ = header.name;
    const std::string& condition = header.condition;
    return trimView(condition).empty() ? Variant() : interpreter_.evaluate(condition);
}

void ReportBuilder::setLine(int line) { state_.line = line; }

bool ReportBuilder::printBand(const model::Band& band) { return printBand(band, 0); }

void ReportBuilder::newGroupPage(bool restartNumbers)
{
    // The restart flag is set before the page opens so the new page sees it.
    numbering_.setRestartPending(restartNumbers);
    newPage();
}

bool ReportBuilder::printRow(const model::Band& band)
{
    const bool printed = printBand(band);
    // Aggregates also count rows of a hidden band; a visible band whose row did not print adds
    // nothing.
    if (printed || !bandVisible(band))
        aggregates_.accumulate(band, printed, interpreter_);
    return printed;
}

bool ReportBuilder::openColumnCell(const model::Band& band)
{
    const double across = cell_.width > 0 ? cell_.width : cursor_.columnWidth();
    // With 600 px across and 3 columns, each cell is 200 px wide; column 2 with a gap of 10 is
    // then offset by 2 × 210 = 420 px.
    const double width = band.columnWidth > 0 ? band.columnWidth : across / band.columns;
    BandColumnRow& row = columnRows_[&band];
    cursor_.moveTo(row.open(sheet(), bandPrints_, cursor_.y()));
    // The outer cell is saved here and restored by closeColumnCell, so calls must pair.
    outerCells_.push_back(cell_);
    cell_.offset += row.column() * (width + band.columnGap);
    cell_.width = width;
    syncState();
    return row.column() == 0;
}

void ReportBuilder::closeColumnCell(const model::Band& band)
{
    cell_ = outerCells_.back();
    outerCells_.pop_back();
    BandColumnRow& row = columnRows_[&band];
    row.close(sheet(), bandPrints_, cursor_.y(), cursor_.contentTop(), band.columns);
    // The cursor never moves up, and it ends at least at the cell row's bottom.
    cursor_.moveTo(std::max(cursor_.y(), row.bottom()));
    syncState();
}

}  // namespace pt::engine::layout
