#pragma once
// The part of a report that needs no data: the template read, the fonts set up and the
// exporter made. A run starts it on a thread of its own before it opens the database,
// whose key derivation takes most of a short run, and takes each piece where it used to
// make it; a piece that failed throws there, so the run reports it as before.

#include "base/memory_budget.h"
#include "engine/core/error_sink.h"
#include "engine/export/document_writer.h"
#include "engine/model/report.h"
#include "engine/text/font_library.h"

#include <ctime>
#include <exception>
#include <future>
#include <memory>
#include <string>

namespace pt::report {

// A template read, with the load errors to show when preparation begins.
struct LoadedTemplate {
    engine::model::Report report;
    engine::ErrorSink errors;
    MemoryCharge charge;  // what the model holds of the run's memory budget
};

// Reads the template at `path` (see model::loadReportFromFile: a missing file gives an
// empty report, one that cannot be read throws EFOpenError), charged to `memory` (null:
// not counted); throws MemoryBudgetExceeded when it does not fit.
LoadedTemplate loadTemplate(const std::string& path, MemoryBudget* memory = nullptr);

class ReportGroundwork {
public:
    // Starts on a thread of its own: the template at `templatePath` (its model charged to
    // `memory`), the system's fonts and the writer of `output` (makeDocumentWriter).
    ReportGroundwork(std::string templatePath, std::string output, std::time_t fileDate,
                     MemoryBudget* memory = nullptr);
    // Waits for the thread.
    ~ReportGroundwork();
    ReportGroundwork(const ReportGroundwork&) = delete;
    ReportGroundwork& operator=(const ReportGroundwork&) = delete;

    // Each waits for the thread, then gives its piece once or throws what making it threw.
    LoadedTemplate takeTemplate();
    std::unique_ptr<engine::FontLibrary> takeFonts();
    std::unique_ptr<engine::DocumentWriter> takeWriter();

private:
    template <class T>
    struct Made {
        T value{};
        std::exception_ptr error;
        T take();
    };
    struct Pieces {
        Made<LoadedTemplate> loadedTemplate;
        Made<std::unique_ptr<engine::FontLibrary>> fonts;
        Made<std::unique_ptr<engine::DocumentWriter>> writer;
    };
    static Pieces make(const std::string& templatePath, const std::string& output, std::time_t fileDate,
                       MemoryBudget* memory);
    Pieces& pieces();

    std::future<Pieces> work_;
    std::unique_ptr<Pieces> pieces_;
};

}  // namespace pt::report
