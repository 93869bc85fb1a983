#pragma once
// Where finished pages go. The band engine hands each page over as soon as nothing on it
// can change any more, so a report of any length is never held whole: an exporter turns
// the page into output and the page is dropped.

#include "engine/prepared/prepared_report.h"

#include <utility>

namespace pt::engine {

class PageSink {
public:
    virtual ~PageSink() = default;
    // Called once per page, in page order. The page is gone after the call: keep what
    // is needed later (pictures are shared and may be kept by address).
    virtual void addPage(const PreparedPage& page) = 0;
    // The same for a page its giver no longer needs: a sink that keeps or passes pages
    // on takes it without a copy.
    virtual void takePage(PreparedPage&& page) { addPage(page); }
};

// Keeps every page it is given (tests, and callers that want the whole report).
class KeepingPageSink final : public PageSink {
public:
    void addPage(const PreparedPage& page) override { report.pages.push_back(page); }
    void takePage(PreparedPage&& page) override { report.pages.push_back(std::move(page)); }
    PreparedReport report;
};

}  // namespace pt::engine
