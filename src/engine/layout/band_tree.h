#pragma once
// Which band of a report page belongs to which: the template keeps bands flat, in
// design order; headers, group headers and footers attach to the data band they
// surround, and data bands of a deeper level nest under the data band above them.

#include "engine/model/band.h"
#include "engine/model/page.h"
#include "engine/model/report.h"

#include <memory>
#include <string_view>
#include <vector>

namespace pt::engine::layout {

struct GroupNode {
    const model::Band* header = nullptr;
    const model::Band* footer = nullptr;
};

struct DataNode {
    const model::Band* band = nullptr;
    const model::Band* header = nullptr;
    const model::Band* footer = nullptr;
    std::vector<GroupNode> groups;  // outermost first
    std::vector<std::unique_ptr<DataNode>> details;
};

struct PageBands {
    const model::Band* reportTitle = nullptr;
    const model::Band* reportSummary = nullptr;
    const model::Band* pageHeader = nullptr;
    const model::Band* pageFooter = nullptr;
    const model::Band* columnHeader = nullptr;
    const model::Band* columnFooter = nullptr;
    std::vector<const model::Band*> overlays;
    std::vector<std::unique_ptr<DataNode>> masters;  // top-level data bands, top to bottom
};

PageBands buildPageBands(const model::Page& page);

// The report page of that name, letter case ignored; nullptr when none.
const model::Page* findReportPage(const model::Report& report, std::string_view name);

// The Child band named by `band.child` on the same page, or nullptr.
const model::Band* findChildBand(const model::Page& page, const model::Band& band);

// The data node whose band, header, footer or group bands include `band`; nullptr when
// it surrounds no data band.
const DataNode* ownerDataNode(const PageBands& bands, const model::Band& band);

}  // namespace pt::engine::layout
