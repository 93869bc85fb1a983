#pragma once
// The export of the prepared pages into memory (the run's OutputStream) and the single
// write of those bytes to the output file.

#include "base/byte_blocks.h"
#include "engine/core/error_sink.h"
#include "engine/export/document_writer.h"
#include "engine/prepared/prepared_report.h"
#include "report/page_destination.h"
#include "report/page_queue.h"

#include <cstddef>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace pt::report {

// The exporter `output` names ("pdf", "xlsx", "html", "jpg", compared exactly); none for
// any other text. `fileDate` is the PDF's creation and modification date; nothing
// printed in the report depends on it.
std::unique_ptr<engine::DocumentWriter> makeDocumentWriter(const std::string& output, std::time_t fileDate);

// The export of one run, fed page by page as preparation finishes them. From the second
// page on the pages are exported on a thread of their own while the next are prepared
// (a report of one page is exported where it is finished). An unknown format exports
// nothing and gives no bytes. An error inside the exporter stops it: later pages are
// ignored, and finish() reports the error and gives the bytes it had made, which is none;
// running out of memory (std::bad_alloc) is not reported but thrown by finish().
class ReportExport final : public PageDestination {
public:
    using WriterFactory = std::function<std::unique_ptr<engine::DocumentWriter>()>;

    // The pages waiting for the exporter are charged to `memory` (null: not counted); a
    // page that does not fit throws MemoryBudgetExceeded from addPage() and takePage().
    ReportExport(std::string output, std::time_t fileDate, MemoryBudget* memory = nullptr);
    // Exports through the writers `makeWriter` gives, one per start (null: nothing).
    explicit ReportExport(WriterFactory makeWriter, MemoryBudget* memory = nullptr);
    // Pages still on their way are dropped and the export thread is joined.
    ~ReportExport() override;
    ReportExport(const ReportExport&) = delete;
    ReportExport& operator=(const ReportExport&) = delete;

    void addPage(const engine::PreparedPage& page) override;
    void takePage(engine::PreparedPage&& page) override;
    // The exporter starts anew, without the pages (and any error) of before.
    void restart() override;
    // Ends the document: its bytes, or none with the exporter's error in `errors`.
    ByteBlocks finish(engine::ErrorSink& errors);

    // Pages waiting for the export thread at most.
    static constexpr std::size_t kPagesInFlight = 4;

private:
    void exportPage(const engine::PreparedPage& page);
    MemoryCharge chargeFor(const engine::PreparedPage& page);
    void exportQueued();
    void stopExporting();

    WriterFactory makeWriter_;
    MemoryBudget* memory_;
    std::unique_ptr<engine::DocumentWriter> writer_;
    // What stopped the exporter: its message, or an exception that finish() lets
    // through (one that is not a std::exception, or std::bad_alloc).
    std::optional<std::string> error_;
    std::exception_ptr foreignError_;
    // The first page waits here until a second one shows that a thread pays off.
    std::optional<PageInFlight> firstPage_;
    // While the export thread runs it alone uses the writer and the error fields.
    std::unique_ptr<PageQueue> queue_;
    std::thread exporter_;
};

// A whole prepared report through ReportExport.
ByteBlocks exportReport(const engine::PreparedReport& report, const std::string& output,
                        engine::ErrorSink& errors, std::time_t fileDate);

// Replaces whatever file is at `path` with `bytes`: an existing file is deleted first
// (a failed delete is left to the create), then the file is created anew and written
// whole. Throws EFCreateError when it cannot be created and EWriteError when the write
// fails part-way, in which case no partial file stays.
void writeOutputFile(const std::string& path, const ByteBlocks& bytes);
void writeOutputFile(const std::string& path, std::string_view bytes);

}  // namespace pt::report
