#pragma once
// An exporter that is fed a report page by page: each page is turned into output as it
// arrives, and finish() ends the document.

#include "base/byte_blocks.h"
#include "engine/prepared/page_sink.h"

namespace pt::engine {

class DocumentWriter : public PageSink {
public:
    // Ends the document and gives its bytes; called once, after the last page.
    virtual ByteBlocks finish() = 0;
};

}  // namespace pt::engine
