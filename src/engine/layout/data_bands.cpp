// The band engine's side of walking data bands: data sources, filters and group
// conditions evaluated by the script, and rows printed across a band's columns.

#include "engine/layout/report_builder.h"

#include "base/strings.h"
#include "engine/script/variant_ops.h"

#include <algorithm>

namespace pt::engine::layout {

DataCursor* ReportBuilder::cursorOf(const model::Band& band)
{
    const std::string& name = band.dataSetName.empty() ? band.dataSet : band.dataSetName;
    if (name.empty())
        return nullptr;
    return context_.cursor(name);
}

bool ReportBuilder::rowPasses(const model::Band& band)
{
    budget_.spend();  // RowCount may ask for any number of rows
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
    numbering_.setRestartPending(restartNumbers);
    newPage();
}

bool ReportBuilder::printRow(const model::Band& band, bool acrossColumns)
{
    bool printed = false;
    if (acrossColumns) {
        // Rows run across the band's columns, then down.
        const double width = band.columnWidth > 0 ? band.columnWidth : cursor_.columnWidth() / band.columns;
        cursor_.moveTo(bandColumns_.start(band, cursor_.pageIndex(), lastPrintedBand_ == &band, cursor_.y()));
        const double savedOffset = xOffset_;
        xOffset_ += bandColumns_.column() * (width + band.columnGap);
        printed = printBand(band, width);
        xOffset_ = savedOffset;
        if (printed)
            bandColumns_.printed(cursor_.pageIndex(), lastBandTop_, cursor_.y(), band.columns);
        cursor_.moveTo(std::max(cursor_.y(), bandColumns_.bottom()));
        syncState();
    } else {
        printed = printBand(band);
    }
    if (printed || !bandVisible(band))
        aggregates_.accumulate(band, printed, interpreter_);
    return printed;
}

}  // namespace pt::engine::layout
