#include "run/run.h"

#include "base/byte_blocks.h"
#include "base/errors.h"
#include "data/database.h"
#include "data/report_query.h"
#include "engine/format/date_time.h"
#include "platform/platform.h"
#include "report/engine_errors.h"
#include "report/output_file.h"
#include "report/report_assembly.h"
#include "report/report_groundwork.h"
#include "run/command_line.h"
#include "run/error_line.h"
#include "run/paths.h"
#include "run/regional_settings.h"
#include "run/reproducible_date.h"

#include <exception>
#include <new>
#include <iostream>
#include <utility>

namespace pt::run {

using namespace std::string_literals;

namespace {

// Ends the run early with one fixed line.
struct EndOfRun {};

class Run {
public:
    Run(const RunEnvironment& environment, LineWriter& out)
        : environment_(environment),
          out_(out),
          style_(platform::nativePathStyle()),
          memory_(environment.memoryBudget)
    {
    }

    void perform()
    {
        appDataFolder_ = appDataFolderFrom(style_, environment_.userDataFolder);
        formatSettings_ = userFormatSettings();
        ApplyRegionalSettings(formatSettings_);
        try {
            data::Database database(data::passphraseOf(environment_.keySetting));
            validateCommandLine();
            // The template, the fonts and the exporter need no database: they are made
            // while the key is derived.
            report::ReportGroundwork groundwork(
                formFolderValues(style_, appDataFolder_, options_.ID, options_.FileName).templatePath,
                options_.Output, fileDate(), &memory_);
            connectDatabase(database);
            budgetYear_ = database.lookupBudgetYear(budgetId_);
            resolvePaths();
            produceReport(database, groundwork);
        } catch (const EndOfRun&) {
        } catch (const std::exception& error) {
            out_.line(errorLineOf(error));
        }
    }

private:
    void end(std::string_view line)
    {
        out_.line(line);
        throw EndOfRun{};
    }

    void validateCommandLine()
    {
        if (!ParseCommandLine(options_, environment_.arguments))
            end("Invalid command line");
        if (options_.ID.empty() || isUnsafeReportId(options_.ID))
            end("Invalid ID");
        if (options_.FileName.empty())
            end("Invalid FileName");
        if (options_.ID_Anggaran.empty() && options_.ID_Anggaran1.empty())
            end("Invalid id_anggaran or id_anggaran1");
        budgetId_ = !options_.ID_Anggaran.empty() ? options_.ID_Anggaran : options_.ID_Anggaran1;
        if (options_.Output.empty())
            options_.Output = "pdf"s;
        if (options_.IsDraft.empty())
            options_.IsDraft = "0"s;
    }

    // A failed connection is reported and the run goes on without one.
    void connectDatabase(data::Database& database)
    {
        try {
            database.connect(options_.DB, appDataFolder_ + "tevol.db");
        } catch (const Exception& error) {
            out_.line(error.line());
        }
    }

    void resolvePaths()
    {
        paths_ = formFolderValues(style_, appDataFolder_, options_.ID, options_.FileName);
        NativeFolderSystem folders;
        if (!folders.exists(paths_.baseFolder))
            end("Path report not found");
        // Before any folder is made for it; the fallback folder is checked once known.
        const std::string invalidName = platform::invalidFileNameText();
        refuseUnprintableOutputPath(
            outputFilePathOf(style_, paths_.candidateFolder, options_.FileName, options_.Output),
            invalidName);
        paths_.outputFolder =
            resolveOutputFolder(style_, paths_.candidateFolder, paths_.defaultOutputFolder, folders);
        paths_.outputFilePath =
            outputFilePathOf(style_, paths_.outputFolder, options_.FileName, options_.Output);
        refuseUnprintableOutputPath(paths_.outputFilePath, invalidName);
    }

    std::time_t fileDate() const
    {
        return environment_.reproducibleDate.value_or(
            std::chrono::system_clock::to_time_t(environment_.instant));
    }

    void produceReport(data::Database& database, report::ReportGroundwork& groundwork)
    {
        report::ReportObjects objects(database, groundwork.takeFonts(), &memory_);
        // OutputStream: the export, fed while the pages are prepared; released on every
        // way out of this stage. A restart makes its writer anew.
        report::ReportExport output(
            [&groundwork, first = true, format = options_.Output, date = fileDate()]() mutable {
                if (std::exchange(first, false))
                    return groundwork.takeWriter();
                return report::makeDocumentWriter(format, date);
            },
            &memory_);
        for (int n = 1; n <= 3; ++n)
            openReportQuery(objects.query(n), n);
        // The rows are in memory: the application may use its database while the pages
        // are laid out and exported.
        database.release();

        objects.prepareFromTemplate({paths_.templatePath, budgetYear_, options_.IsDraft, formatSettings_,
                                     engine::localDateTime(environment_.instant)},
                                    groundwork.takeTemplate(), output);

        engine::ErrorSink exportErrors;
        const ByteBlocks bytes = output.finish(exportErrors);
        report::showEngineErrors(exportErrors);
        report::writeOutputFile(paths_.outputFilePath, bytes);
        out_.line(paths_.outputFilePath);
    }

    // Load and bind errors go to the top-level handler; a query that does not open
    // prints where its text came from and why, and ends the run.
    void openReportQuery(data::ReportQuery& query, int n)
    {
        const std::string path = paths_.queryFilePath(n);
        query.load(path);
        query.bind({options_.ID_Anggaran, options_.ID_Anggaran1, options_.ID_Anggaran2, options_.ID_Anggaran3,
                    options_.ID_Anggaran4, options_.ID_Periode});
        try {
            query.open();
        } catch (const Exception& error) {
            queryFailed(n, path, error);
        } catch (const std::bad_alloc& error) {
            queryFailed(n, path, error);  // the rows did not fit the memory budget
        }
    }

    void queryFailed(int n, const std::string& path, const std::exception& error)
    {
        out_.line("Error Query " + std::to_string(n) + " -> Load File Query: " + path);
        end(errorLineOf(error));
    }

    const RunEnvironment& environment_;
    LineWriter& out_;
    PathStyle style_;
    std::string appDataFolder_;
    engine::FormatSettings formatSettings_;
    TCommandLine options_;
    std::string budgetId_;
    std::string budgetYear_;
    RunPaths paths_;
    // Owned here, so every charge on it (the template read on the groundwork's thread,
    // pages on the export thread) is given back before it goes.
    MemoryBudget memory_;
};

}  // namespace

RunEnvironment processEnvironment(int argc, char** argv)
{
    RunEnvironment environment;
    environment.arguments = platform::programArguments(argc, argv);
    environment.userDataFolder = platform::userDataFolder();
    environment.keySetting = platform::environmentText("TEVOL_DB_PASSWORD");
    environment.instant = std::chrono::system_clock::now();
    environment.reproducibleDate = reproducibleDateOf(platform::environmentText("SOURCE_DATE_EPOCH"));
    return environment;
}

void performRun(const RunEnvironment& environment, LineWriter& out) { Run(environment, out).perform(); }

int runProgram(int argc, char** argv)
{
    try {
        platform::prepareProcess();
        platform::prepareStandardOutput();
        LineWriter out(std::cout, platform::toStandardOutputText);
        performRun(processEnvironment(argc, argv), out);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
}

}  // namespace pt::run
