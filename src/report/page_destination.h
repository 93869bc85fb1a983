#pragma once
// Where the pages of a preparation go: an export fed page by page, or pages kept.

#include "engine/prepared/page_sink.h"

namespace pt::report {

class PageDestination : public engine::PageSink {
public:
    // Drops every page given so far: the report is about to be prepared again.
    virtual void restart() = 0;
};

}  // namespace pt::report
