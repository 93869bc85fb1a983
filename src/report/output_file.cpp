/*
 * Turns prepared pages into document bytes held in memory and writes those bytes to a file.
 * ReportExport holds the first page back; when a second arrives it starts a thread fed through a
 * bounded PageQueue, so the preparing thread pushes pages while exportQueued pops, exports and
 * hands each back. An exporter failure resets writer_, and the thread then cancels the queue.
 * finish() closes the queue and joins the thread, or exports a lone first page itself, then
 * rethrows a foreign exception, reports a message, or asks the writer for its bytes.
 */
#include "report/output_file.h"

#include "engine/export/html/html_export.h"
#include "engine/export/jpeg/jpeg_export.h"
#include "engine/export/pdf/pdf_export.h"
#include "engine/export/xlsx/xlsx_export.h"
#include "platform/platform.h"
#include "report/document_information.h"
#include "report/page_memory.h"

#include <exception>
#include <new>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace pt::report {

// Null for any other text: takePage then drops every page, and finish() gives no bytes and no
// error.
std::unique_ptr<engine::DocumentWriter> makeDocumentWriter(const std::string& output, std::time_t fileDate)
{
    if (output == "pdf")
        return std::make_unique<engine::PdfWriter>(reportPdfSettings(fileDate));
    if (output == "xlsx")
        return std::make_unique<engine::XlsxWriter>(kXlsxApplication);
    if (output == "html")
        return std::make_unique<engine::HtmlWriter>();
    if (output == "jpg")
        return std::make_unique<engine::JpegWriter>();
    return nullptr;
}

// The factory owns its copy of the format, so restart() can make a fresh writer each time.
ReportExport::ReportExport(std::string output, std::time_t fileDate, MemoryBudget* memory)
    : ReportExport([output = std::move(output), fileDate] { return makeDocumentWriter(output, fileDate); },
                   memory)
{
}

ReportExport::ReportExport(WriterFactory makeWriter, MemoryBudget* memory)
    : makeWriter_(std::move(makeWriter)), memory_(memory)
{
    restart();
}

ReportExport::~ReportExport() { stopExporting(); }

void ReportExport::restart()
{
    stopExporting();
    firstPage_.reset();
    error_.reset();
    foreignError_ = nullptr;
    writer_.reset();  // its bytes go before the next writer makes its own
    // A factory that throws leaves writer_ null and its message in error_, so pages are dropped
    // and finish() reports the message.
    try {
        writer_ = makeWriter_();
    } catch (const std::exception& error) {
        error_ = error.what();
    }
}

void ReportExport::addPage(const engine::PreparedPage& page) { takePage(engine::PreparedPage(page)); }

MemoryCharge ReportExport::chargeFor(const engine::PreparedPage& page)
{
    return memory_ ? memory_->charge(pageBytes(page)) : MemoryCharge();
}

void ReportExport::takePage(engine::PreparedPage&& taken)
{
    // Without a writer and without a thread the export has stopped or never began, so the page is
    // dropped before any memory is charged.
    if (!queue_ && !writer_)
        return;
    // The charge comes first, so a page that does not fit throws here before anything is queued or
    // held.
    MemoryCharge charge = chargeFor(taken);
    PageInFlight page{std::move(taken), std::move(charge)};
    if (queue_) {
        queue_->push(std::move(page));  // refused once the exporter failed
        return;
    }
    // A one-page report never starts a thread: finish() exports this page on the calling thread.
    if (!firstPage_) {
        firstPage_ = std::move(page);
        return;
    }
    // The queue holds at most kPagesInFlight (4) pages, so preparation waits when the exporter
    // falls that far behind.
    queue_ = std::make_unique<PageQueue>(kPagesInFlight);
    try {
        exporter_ = std::thread([this] { exportQueued(); });
    } catch (const std::system_error&) {
        queue_.reset();  // no thread to be had: these pages are exported here
        exportPage(std::exchange(firstPage_, std::nullopt)->page);
        // Exporting the first page may have reset the writer; the second page is exported only if
        // the writer is still there.
        if (writer_)
            exportPage(page.page);
        return;
    }
    // The first page is queued ahead of the second, so pages reach the writer in order.
    queue_->push(*std::exchange(firstPage_, std::nullopt));
    queue_->push(std::move(page));
}

void ReportExport::exportQueued()
{
    while (std::optional<PageInFlight> page = queue_->pop()) {
        exportPage(page->page);
        // Handing the page back makes the preparing thread destroy it, and also releases its
        // memory charge there.
        queue_->giveBack(std::move(*page));
        // A failed export reset writer_; cancelling wakes a push() waiting for room and makes it
        // return false.
        if (!writer_) {
            queue_->cancel();  // the pages still to come are ignored
            return;
        }
    }
}

void ReportExport::exportPage(const engine::PreparedPage& page)
{
    try {
        writer_->addPage(page);
        return;
    } catch (const std::bad_alloc&) {
        foreignError_ = std::current_exception();  // no report without memory: finish() throws it
    } catch (const std::exception& error) {
        error_ = error.what();
    } catch (...) {
        foreignError_ = std::current_exception();
    }
    // Dropping the writer is how takePage, exportQueued and finish learn that the export stopped.
    writer_.reset();
}

// Used by restart() and the destructor: cancelling drops the queued pages and wakes both sides, so
// the join cannot hang on a full or empty queue.
void ReportExport::stopExporting()
{
    if (!queue_)
        return;
    queue_->cancel();
    if (exporter_.joinable())
        exporter_.join();
    queue_.reset();
}

ByteBlocks ReportExport::finish(engine::ErrorSink& errors)
{
    if (queue_) {
        // Closing rather than cancelling lets the thread export the pages still queued before the
        // join returns.
        queue_->close();
        exporter_.join();
        queue_.reset();
    } else if (firstPage_ && writer_) {
        exportPage(std::exchange(firstPage_, std::nullopt)->page);
    }
    // A foreign exception or bad_alloc takes precedence over a message and over any bytes.
    if (foreignError_)
        std::rethrow_exception(std::exchange(foreignError_, nullptr));
    if (error_) {
        errors.add(*error_);
        return {};
    }
    if (!writer_)
        return {};
    try {
        // Moved out, so writer_ is null from here on whether the writer's finish returns or
        // throws.
        const auto writer = std::move(writer_);
        return writer->finish();
    } catch (const std::bad_alloc&) {
        // Running out of memory leaves the run, as in exportPage; other std::exception failures
        // become errors and give no bytes.
        throw;
    } catch (const std::exception& error) {
        errors.add(error.what());
    }
    return {};
}

ByteBlocks exportReport(const engine::PreparedReport& report, const std::string& output,
                        engine::ErrorSink& errors, std::time_t fileDate)
{
    // No memory budget is passed, so these pages are not counted.
    ReportExport out(output, fileDate);
    for (const engine::PreparedPage& page : report.pages)
        out.addPage(page);
    return out.finish(errors);
}

void writeOutputFile(const std::string& path, const ByteBlocks& bytes)
{
    // Views into the blocks, which must stay alive until the write is done.
    const std::vector<std::string_view> pieces(bytes.blocks().begin(), bytes.blocks().end());
    // An existing file is removed first, so the file is always created anew.
    if (platform::fileExists(path))
        platform::removeFile(path);
    platform::writeNewFilePieces(path, pieces);
}

void writeOutputFile(const std::string& path, std::string_view bytes)
{
    if (platform::fileExists(path))
        platform::removeFile(path);
    platform::writeNewFile(path, bytes);
}

}  // namespace pt::report
