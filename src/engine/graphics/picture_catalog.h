#pragma once
// The pictures of one preparation. Each distinct picture is opened once (its header
// read, nothing decoded) and shared by every item that shows it, so exporters decode
// and store it once. A picture over the size limit is refused once, as an engine error,
// and draws nothing.

#include "base/memory_budget.h"
#include "engine/core/error_sink.h"
#include "engine/prepared/prepared_report.h"

#include <cstdint>
#include <memory>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace pt::engine {

class PictureCatalog {
public:
    explicit PictureCatalog(ErrorSink& errors) : errors_(errors) {}
    // The pixels of the pictures opened from now on are charged to `memory` when an
    // exporter decodes them (null: not counted).
    void chargePixelsTo(MemoryBudget* memory) { memory_ = memory; }
    PictureCatalog(const PictureCatalog&) = delete;
    PictureCatalog& operator=(const PictureCatalog&) = delete;

    // The picture held in `bytes`; null for bytes that hold no picture we can read and for
    // a refused one. `owner` names the object in the error line.
    std::shared_ptr<const PictureSource> open(std::string_view bytes, std::string_view owner);
    // `picture` with every pixel of `color` see-through, one object per picture and colour.
    std::shared_ptr<const PictureSource> withTransparentColor(
        const std::shared_ptr<const PictureSource>& picture, Color color);

private:
    ErrorSink& errors_;
    MemoryBudget* memory_ = nullptr;
    // Every picture met so far by its bytes; null for one that draws nothing.
    std::map<std::string, std::shared_ptr<const PictureSource>, std::less<>> known_;
    std::map<std::pair<const PictureSource*, std::uint32_t>, std::shared_ptr<const PictureSource>> keyed_;
};

}  // namespace pt::engine
