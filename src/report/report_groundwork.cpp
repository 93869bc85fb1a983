/*
 * Reads the template, builds the font library and makes the document writer on a std::async task.
 * Each step catches its own exception, so one failure does not stop the others. The first take
 * call waits for the task and keeps its Pieces; each take then returns its value or rethrows that
 * piece's stored exception. When no thread can be launched the task is deferred and runs on the
 * caller at the first take.
 */
#include "report/report_groundwork.h"

#include "engine/model/reader.h"
#include "report/output_file.h"

#include <system_error>
#include <utility>

namespace pt::report {

LoadedTemplate loadTemplate(const std::string& path, MemoryBudget* memory)
{
    LoadedTemplate loaded;
    // The charge is bound to the budget before loading, so the loader can charge the model into
    // it.
    loaded.charge = MemoryCharge(memory);
    loaded.report = engine::model::loadReportFromFile(path, loaded.errors, &loaded.charge);
    return loaded;
}

namespace {

template <class T, class Make>
void makeInto(T& value, std::exception_ptr& error, Make make)
{
    try {
        value = make();
    } catch (...) {
        error = std::current_exception();
    }
}

}  // namespace

template <class T>
T ReportGroundwork::Made<T>::take()
{
    // The error is cleared by the exchange, so only the first take of a failed piece throws.
    if (error)
        std::rethrow_exception(std::exchange(error, nullptr));
    return std::move(value);
}

ReportGroundwork::ReportGroundwork(std::string templatePath, std::string output, std::time_t fileDate,
                                   MemoryBudget* memory)
{
    // The task owns its arguments, since it can outlive the constructor's parameters.
    auto work = [path = std::move(templatePath), format = std::move(output), fileDate, memory] {
        return make(path, format, fileDate, memory);
    };
    try {
        // std::async throws std::system_error when it cannot start a thread.
        work_ = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        work_ = std::async(std::launch::deferred, work);  // no thread: made when first taken
    }
}

// A future of std::async waits for its thread when it goes; one never run stays so.
ReportGroundwork::~ReportGroundwork() = default;

ReportGroundwork::Pieces ReportGroundwork::make(const std::string& templatePath, const std::string& output,
                                                std::time_t fileDate, MemoryBudget* memory)
{
    Pieces pieces;
    // The three steps are independent, so a failed writer still leaves the fonts and template
    // made.
    makeInto(pieces.writer.value, pieces.writer.error, [&] { return makeDocumentWriter(output, fileDate); });
    makeInto(pieces.fonts.value, pieces.fonts.error, [] { return std::make_unique<engine::FontLibrary>(); });
    makeInto(pieces.loadedTemplate.value, pieces.loadedTemplate.error,
             [&] { return loadTemplate(templatePath, memory); });
    return pieces;
}

ReportGroundwork::Pieces& ReportGroundwork::pieces()
{
    // A future's get() can be called only once, so its result is kept in pieces_ for the later
    // takes.
    if (!pieces_)
        pieces_ = std::make_unique<Pieces>(work_.get());
    return *pieces_;
}

LoadedTemplate ReportGroundwork::takeTemplate() { return pieces().loadedTemplate.take(); }

std::unique_ptr<engine::FontLibrary> ReportGroundwork::takeFonts() { return pieces().fonts.take(); }

std::unique_ptr<engine::DocumentWriter> ReportGroundwork::takeWriter() { return pieces().writer.take(); }

}  // namespace pt::report
