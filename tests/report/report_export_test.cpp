/*
 * Checks ReportExport, which hands prepared pages to a DocumentWriter made by a factory. A single
 * page is written on the calling thread; once a second page arrives, every page goes through an
 * export thread. takePage moves a page in and addPage copies it. A memory budget charges each page
 * until it is exported. Writer failures are held until finish reports them, and restart drops the
 * pages on their way and makes a new writer. The last cases prepare templates straight into an
 * export, where a draft that fails is made again without the watermark.
 */
#include "report/output_file.h"

#include "report/page_memory.h"
#include "report/report_assembly.h"
#include "run/regional_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pt::report {
namespace {

namespace fs = std::filesystem;

// A page told apart by its number, carried as its paper width.
engine::PreparedPage numberedPage(int number)
{
    // The page's number is stored as its paper width so the writer can tell pages apart. Its one
    // shape item is named Memo<n>.
    engine::PreparedPage page;
    page.paperWidth = number;
    engine::PreparedItem item;
    item.name = "Memo" + std::to_string(number);
    item.content = engine::ShapeContent{};
    page.items.push_back(item);
    return page;
}

int numberOf(const engine::PreparedPage& page) { return static_cast<int>(page.paperWidth); }

// What the writers of one export saw: pages by number, on which threads, how many
// writers were made.
struct WriterLog {
    // mutex guards pages and threads, which the writer fills from whatever thread exports.
    // writersMade and finished are set without it and read only after finish or after the export
    // has gone.
    std::mutex mutex;
    std::vector<int> pages;
    std::vector<std::thread::id> threads;
    int writersMade = 0;
    bool finished = false;

    // A copy taken under the lock, so it can be read while the export thread may still be writing.
    std::vector<int> seenPages()
    {
        const std::lock_guard lock(mutex);
        return pages;
    }
};

// A writer that records its pages; it can throw on one page, and wait at a gate on each.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    // A new gate is open. A writer made with a gate waits in pass for as long as the gate is
    // closed.
    bool open = true;

    void close()
    {
        const std::lock_guard lock(mutex);
        open = false;
    }
    void openNow()
    {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        // notify_all comes after the lock is released, so the woken writers can take the mutex at
        // once.
        opened.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(mutex);
        // The predicate covers a gate opened before the wait began, as well as spurious wakeups.
        opened.wait(lock, [&] { return open; });
    }
};

// A type outside std::exception, used to check that finish lets it through unchanged.
struct NotAStandardError {};

class RecordingWriter final : public engine::DocumentWriter {
public:
    RecordingWriter(WriterLog& log, int failingPage, bool foreignFailure, Gate* gate)
        : log_(log), failingPage_(failingPage), foreignFailure_(foreignFailure), gate_(gate)
    {
    }

    void addPage(const engine::PreparedPage& page) override
    {
        // The wait comes before the logging, so a page held at the gate is not yet seen.
        if (gate_)
            gate_->pass();
        {
            const std::lock_guard lock(log_.mutex);
            log_.pages.push_back(numberOf(page));
            log_.threads.push_back(std::this_thread::get_id());
        }
        // The failing page is logged before the throw but never adds its bytes.
        if (numberOf(page) == failingPage_) {
            if (foreignFailure_)
                throw NotAStandardError{};
            throw std::runtime_error("Page " + std::to_string(failingPage_) + " cannot be written");
        }
        // Each page written adds "<n>;", so the bytes spell the pages in the order they arrived.
        bytes_ += std::to_string(numberOf(page)) + ";";
    }

    // Sets finished, which tells the tests the writer's own finish was reached. The recorded text
    // is returned in one block.
    ByteBlocks finish() override
    {
        log_.finished = true;
        ByteBlocks bytes;
        bytes.append(bytes_);
        return bytes;
    }

private:
    WriterLog& log_;
    int failingPage_;
    bool foreignFailure_;
    Gate* gate_;
    std::string bytes_;
};

ReportExport::WriterFactory recordingWriters(WriterLog& log, int failingPage = 0, bool foreign = false,
                                             Gate* gate = nullptr)
{
    // Captures log by reference, so log must outlive the export. Each call of the factory counts
    // one writer made.
    return [&log, failingPage, foreign, gate] {
        ++log.writersMade;
        return std::make_unique<RecordingWriter>(log, failingPage, foreign, gate);
    };
}

// For 3 pages this gives "1;2;3;"; for 0 pages it gives an empty string.
std::string expectedBytes(int pages)
{
    std::string bytes;
    for (int n = 1; n <= pages; ++n)
        bytes += std::to_string(n) + ";";
    return bytes;
}

struct PageCountCase {
    int pages;
    bool moved;  // handed over with takePage, else copied with addPage
};

void PrintTo(const PageCountCase& c, std::ostream* os) { *os << c.pages << (c.moved ? " moved" : " copied"); }

class ExportOfPages : public ::testing::TestWithParam<PageCountCase> {};

TEST_P(ExportOfPages, EveryPageReachesTheWriterInOrderAndOnlyASecondPageStartsAThread)
{
    WriterLog log;
    engine::ErrorSink errors;
    ByteBlocks bytes;
    {
        ReportExport out(recordingWriters(log));
        for (int n = 1; n <= GetParam().pages; ++n) {
            if (GetParam().moved) {
                out.takePage(numberedPage(n));
            } else {
                out.addPage(numberedPage(n));
            }
        }
        // finish is called inside the block, so the export is destroyed before the log is checked.
        bytes = out.finish(errors);
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(log.finished);
    EXPECT_EQ(bytes.joined(), expectedBytes(GetParam().pages));
    ASSERT_EQ(log.threads.size(), std::size_t(GetParam().pages));
    for (const std::thread::id id : log.threads) {
        // With one page the writer runs on the calling thread. With two or more, every page, the
        // first included, runs on the export thread.
        if (GetParam().pages == 1)
            EXPECT_EQ(id, std::this_thread::get_id()) << "a single page is exported where it was made";
        else
            EXPECT_NE(id, std::this_thread::get_id()) << "pages are exported on the export thread";
    }
}

// The cases cover no pages, one page both moved and copied, two, five, two more than
// kPagesInFlight so the queue overflows, and many pages.
INSTANTIATE_TEST_SUITE_P(Counts, ExportOfPages,
                         ::testing::Values(PageCountCase{0, true}, PageCountCase{1, true},
                                           PageCountCase{1, false}, PageCountCase{2, true},
                                           PageCountCase{5, false},
                                           PageCountCase{int(ReportExport::kPagesInFlight) + 2, true},
                                           PageCountCase{300, true}));

// A picture that notes the thread it is destroyed on.
class ThreadNotingPicture final : public engine::PictureSource {
public:
    // Records the id of the thread that destroys it into ends, under mutex.
    ThreadNotingPicture(std::mutex& mutex, std::vector<std::thread::id>& ends) : mutex_(mutex), ends_(ends) {}
    ~ThreadNotingPicture() override
    {
        const std::lock_guard lock(mutex_);
        ends_.push_back(std::this_thread::get_id());
    }
    int width() const override { return 1; }
    int height() const override { return 1; }
    std::string_view jpegBytes() const override { return {}; }
    std::shared_ptr<const engine::Raster> pixels() const override { return nullptr; }

private:
    std::mutex& mutex_;
    std::vector<std::thread::id>& ends_;
};

// A page's memory goes back to the thread that made it: freeing it on the export thread
// makes the two threads contend for the allocator.
TEST(ExportThread, ExportedPagesAreDestroyedOnThePreparingThread)
{
    std::mutex mutex;
    std::vector<std::thread::id> ends;
    WriterLog log;
    engine::ErrorSink errors;
    constexpr int pages = 40;
    {
        ReportExport out(recordingWriters(log));
        for (int n = 1; n <= pages; ++n) {
            engine::PreparedPage page = numberedPage(n);
            engine::PreparedItem picture;
            // Each page holds the only reference to its picture, so the picture is destroyed when
            // the page is.
            picture.content =
                engine::PictureContent{std::make_shared<ThreadNotingPicture>(mutex, ends), {}, {}};
            page.items.push_back(std::move(picture));
            out.takePage(std::move(page));
        }
        EXPECT_EQ(out.finish(errors).joined(), expectedBytes(pages));
    }
    // One end per page shows each picture was destroyed exactly once, and every end happened on
    // this thread.
    ASSERT_EQ(ends.size(), std::size_t(pages));
    for (const std::thread::id id : ends)
        EXPECT_EQ(id, std::this_thread::get_id());
    ASSERT_FALSE(log.threads.empty());
    EXPECT_NE(log.threads.back(), std::this_thread::get_id())
        << "the pages were exported on the export thread";
}

struct FailureCase {
    int pages;
    int failingPage;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << "page " << c.failingPage << " of " << c.pages; }

class WriterFailure : public ::testing::TestWithParam<FailureCase> {};

// Before finish the error sink is still empty, because the failure waits for finish. finish then
// gives zero bytes and exactly one line with the writer's message, and the writer's own finish
// never runs.
TEST_P(WriterFailure, StopsTheWriterAndIsReportedByFinishWithoutBytes)
{
    WriterLog log;
    engine::ErrorSink errors;
    ReportExport out(recordingWriters(log, GetParam().failingPage));
    for (int n = 1; n <= GetParam().pages; ++n)
        out.takePage(numberedPage(n));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(out.finish(errors).size(), 0u);
    ASSERT_EQ(errors.lines().size(), 1u);
    EXPECT_EQ(errors.lines()[0], "Page " + std::to_string(GetParam().failingPage) + " cannot be written");
    EXPECT_FALSE(log.finished);
    // The pages after the failing one never reach the writer.
    std::vector<int> upToFailure;
    for (int n = 1; n <= GetParam().failingPage; ++n)
        upToFailure.push_back(n);
    EXPECT_EQ(log.seenPages(), upToFailure);
}

// The failure falls on the only page, the first or the last of two, a middle page, and a page late
// in a long run.
INSTANTIATE_TEST_SUITE_P(Pages, WriterFailure,
                         ::testing::Values(FailureCase{1, 1}, FailureCase{2, 1}, FailureCase{2, 2},
                                           FailureCase{3, 2}, FailureCase{40, 7}, FailureCase{200, 199}));

TEST(ReportExportThread, AnErrorThatIsNoStandardExceptionComesOutOfFinish)
{
    WriterLog log;
    engine::ErrorSink errors;
    ReportExport out(recordingWriters(log, 3, true));
    for (int n = 1; n <= 6; ++n)
        out.takePage(numberedPage(n));
    // The foreign exception is thrown again from finish, and pages 4 to 6 never reach the writer.
    EXPECT_THROW(out.finish(errors), NotAStandardError);
    EXPECT_EQ(log.seenPages(), (std::vector<int>{1, 2, 3}));
}

// A writer that runs out of memory on page 2.
class OutOfMemoryWriter final : public engine::DocumentWriter {
public:
    // Throws MemoryBudgetExceeded on page 2 and accepts every other page.
    void addPage(const engine::PreparedPage& page) override
    {
        if (numberOf(page) == 2)
            throw MemoryBudgetExceeded();
    }
    ByteBlocks finish() override { return {}; }
};

TEST(ReportExportMemory, RunningOutOfMemoryInTheWriterComesOutOfFinishNotAsAnEngineError)
{
    // With 2 pages and with 5, the memory failure comes out of finish as an exception and adds no
    // error line.
    for (int pages : {2, 5}) {
        SCOPED_TRACE(pages);
        engine::ErrorSink errors;
        ReportExport out([] { return std::make_unique<OutOfMemoryWriter>(); });
        for (int n = 1; n <= pages; ++n)
            out.takePage(numberedPage(n));
        EXPECT_THROW(out.finish(errors), MemoryBudgetExceeded);
        EXPECT_TRUE(errors.empty());
    }
}

TEST(ReportExportMemory, PagesOnTheirWayHoldTheirChargeUntilTheyAreExported)
{
    // The cost of one page as pageBytes counts it, against a budget of 1 MiB.
    const std::size_t onePage = pageBytes(numberedPage(1));
    MemoryBudget budget(std::size_t{1} << 20);
    WriterLog log;
    Gate gate;
    // The closed gate keeps page 1 inside the writer, so every page behind it stays charged.
    gate.close();
    engine::ErrorSink errors;
    ReportExport out(recordingWriters(log, 0, false, &gate), &budget);
    out.takePage(numberedPage(1));
    // The charge is taken as soon as takePage accepts the page.
    EXPECT_EQ(budget.used(), onePage);
    for (int n = 2; n <= int(ReportExport::kPagesInFlight) + 1; ++n)
        out.takePage(numberedPage(n));
    // The writer holds one page and the queue the rest.
    EXPECT_EQ(budget.used(), (ReportExport::kPagesInFlight + 1) * onePage);
    gate.openNow();
    // size counts bytes here. Once the gate opens all pages are written, and every charge is given
    // back.
    EXPECT_EQ(out.finish(errors).size(), expectedBytes(int(ReportExport::kPagesInFlight) + 1).size());
    EXPECT_EQ(budget.used(), 0u);
}

TEST(ReportExportMemory, APageThatDoesNotFitIsRefusedWhereItIsHandedOver)
{
    // The budget is one byte short of a page. Both takePage and addPage throw where they are
    // called, and nothing stays charged.
    MemoryBudget budget(pageBytes(numberedPage(1)) - 1);
    WriterLog log;
    ReportExport out(recordingWriters(log), &budget);
    EXPECT_THROW(out.takePage(numberedPage(1)), MemoryBudgetExceeded);
    EXPECT_THROW(out.addPage(numberedPage(1)), MemoryBudgetExceeded);
    EXPECT_EQ(budget.used(), 0u);
}

TEST(PageMemory, CountsTheTextsLinesAndGlyphsOfAPage)
{
    engine::PreparedPage page = numberedPage(1);
    const std::size_t bare = pageBytes(page);
    engine::PreparedItem text;
    engine::TextContent content;
    content.text = std::string(1000, 'x');
    engine::TextLine line;
    line.text = std::string(1000, 'x');
    line.runs.emplace_back().glyphs.resize(1000);
    content.lines.push_back(line);
    text.content = content;
    page.items.push_back(text);
    // The text and the line text count 1000 bytes each and the run's 1000 glyphs count their size,
    // on top of the bare page.
    EXPECT_GE(pageBytes(page), bare + 2000 + 1000 * sizeof(engine::Glyph));
}

TEST(ReportExportThread, AnEndBeforeFinishDropsTheQueuedPagesAndJoins)
{
    // The writer holds the first page while the queue fills up behind it; then
    // preparation fails and the export goes out of scope.
    WriterLog log;
    Gate gate;
    gate.close();
    // The opener is started before the export goes out of scope and joined only after it. The
    // export's destructor waits for the writer held at the gate, and the opener frees it after 100
    // ms.
    std::thread opener;
    {
        ReportExport out(recordingWriters(log, 0, false, &gate));
        for (int n = 1; n <= int(ReportExport::kPagesInFlight) + 1; ++n)
            out.takePage(numberedPage(n));
        opener = std::thread([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            gate.openNow();
        });
    }
    opener.join();
    // Only page 1, already inside the writer, was written. The queued pages were dropped, and the
    // writer's finish never ran.
    EXPECT_EQ(log.seenPages(), std::vector<int>{1});
    EXPECT_FALSE(log.finished);
}

TEST(ReportExportThread, ARestartDropsThePagesOnTheirWayAndStartsANewWriter)
{
    WriterLog log;
    engine::ErrorSink errors;
    // The first writer fails at page 4. After restart a second writer gets pages 1 to 3, and
    // finish gives "1;2;3;" with no error left from the first.
    ReportExport out(recordingWriters(log, 4));
    for (int n = 1; n <= 9; ++n)
        out.takePage(numberedPage(n));
    out.restart();  // the failure of the first writer goes with it
    for (int n = 1; n <= 3; ++n)
        out.takePage(numberedPage(n));
    EXPECT_EQ(out.finish(errors).joined(), expectedBytes(3));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(log.writersMade, 2);
}

TEST(ReportExportThread, ANewWriterThatFailsToStartIsReportedByFinish)
{
    engine::ErrorSink errors;
    // A factory that throws makes no writer. Its message becomes the single error line, and finish
    // returns no bytes.
    ReportExport out(
        []() -> std::unique_ptr<engine::DocumentWriter> { throw std::runtime_error("No writer today"); });
    out.takePage(numberedPage(1));
    out.takePage(numberedPage(2));
    EXPECT_EQ(out.finish(errors).size(), 0u);
    EXPECT_EQ(errors.lines(), std::vector<std::string>{"No writer today"});
}

// The band engine feeding the export thread: many pages, and a draft whose failure makes
// the pages again. One row fills a page.
const char* const kListing = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="60" LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5">
    <TfrxMasterData Name="MasterData1" Height="150" Top="0" Width="340" RowCount="ROWS">
      <TfrxMemoView Name="Baris" Left="0" Top="0" Width="300" Height="150" Text="Baris TEXT"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

std::string listing(int rows, const std::string& text)
{
    std::string result = kListing;
    // Fills in the ROWS and TEXT placeholders. Each is replaced once, at its first occurrence.
    result.replace(result.find("ROWS"), 4, std::to_string(rows));
    result.replace(result.find("TEXT"), 4, text);
    return result;
}

struct PreparedPagesLog {
    std::mutex mutex;
    std::vector<std::string> firstItems;  // the first item's name of each page
    int writers = 0;
};

class FirstItemWriter final : public engine::DocumentWriter {
public:
    explicit FirstItemWriter(PreparedPagesLog& log) : log_(log) {}
    void addPage(const engine::PreparedPage& page) override
    {
        const std::lock_guard lock(log_.mutex);
        // Records the name of each page's first item, or an empty name for an empty page.
        log_.firstItems.push_back(page.items.empty() ? "" : page.items.front().name);
    }
    ByteBlocks finish() override { return {}; }

private:
    PreparedPagesLog& log_;
};

class PreparedIntoTheExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("pt-export-thread-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        run::ApplyRegionalSettings(settings_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes the template, prepares it into an export with stderr captured, then finishes. The
    // factory counts writers and clears the names the writer before it had recorded.
    void prepare(const std::string& templateText, const std::string& isDraft, std::string& shown,
                 PreparedPagesLog& log)
    {
        std::ofstream(folder_ / "R01.fr3", std::ios::binary) << templateText;
        engine::ErrorSink errors;
        ReportExport out([&log] {
            // A new writer starts the document over: what the writer before had seen goes.
            const std::lock_guard lock(log.mutex);
            ++log.writers;
            log.firstItems.clear();
            return std::make_unique<FirstItemWriter>(log);
        });
        ::testing::internal::CaptureStderr();
        objects_.prepareFromTemplate(
            {(folder_ / "R01.fr3").string(), "2025", isDraft, settings_, engine::DateTime{45886.4375}}, out);
        shown = ::testing::internal::GetCapturedStderr();
        out.finish(errors);
        EXPECT_TRUE(errors.empty());
    }

    fs::path folder_;
    engine::FormatSettings settings_;
    data::Database database_{"unused"};
    ReportObjects objects_{database_};
};

TEST_F(PreparedIntoTheExport, ADraftOfManyPagesIsStampedOnEveryPage)
{
    std::string shown;
    PreparedPagesLog log;
    // 200 rows give 200 pages through a single writer, each page starting with its own numbered
    // mark.
    prepare(listing(200, "[Line#]"), "1", shown, log);
    EXPECT_EQ(shown, "");
    EXPECT_EQ(log.writers, 1);
    ASSERT_EQ(log.firstItems.size(), 200u);
    for (std::size_t i = 0; i < log.firstItems.size(); ++i)
        EXPECT_EQ(log.firstItems[i], "wtrMark" + std::to_string(i + 1));
}

TEST_F(PreparedIntoTheExport, ADraftFailingLateIsMadeAgainWithoutWatermark)
{
    // Row 150 divides by zero: 149 pages went to the first writer, stamped.
    std::string shown;
    PreparedPagesLog log;
    prepare(listing(200, "[10 div (150 - &#60;Line#&#62;)]"), "1", shown, log);
    // A second writer shows the draft was made again. Every page the new writer saw starts with
    // the memo Baris, with no watermark.
    EXPECT_EQ(log.writers, 2);
    ASSERT_GE(log.firstItems.size(), 149u);
    for (const std::string& first : log.firstItems)
        EXPECT_EQ(first, "Baris");
#ifndef _WIN32
    // The error shown names the memo Baris. On Windows the message goes to a message box instead,
    // so it is not checked there.
    EXPECT_NE(shown.find("Baris"), std::string::npos) << shown;
#endif
}

}  // namespace
}  // namespace pt::report
