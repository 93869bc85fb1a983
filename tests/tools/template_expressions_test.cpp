// Every expression a real template holds, read through the template model, parses:
// memo texts at their delimiters, band conditions and filters, highlight conditions,
// check box and barcode expressions, variable values and the script itself.

#include "engine/model/reader.h"
#include "engine/script/memo_expansion.h"
#include "engine/script/parser.h"
#include "engine/script/script_error.h"

#include "base/strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include "support/missing_tool.h"

namespace pt::engine::model {
namespace {

namespace fs = std::filesystem;

// Lists the .fr3 files directly inside `folder`, sorted so failures come in a fixed order. The
// error_code overload makes a missing folder give an empty list instead of throwing.
std::vector<fs::path> templatesIn(const std::string& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".fr3")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Runs `parse` and reports a syntax error as a test failure naming where it came from.
void expectParses(const std::string& where, const std::string& text, const std::function<void()>& parse)
{
    try {
        parse();
    } catch (const script::SyntaxError& error) {
        ADD_FAILURE() << where << ": " << error.what() << " in: " << text;
    }
}

void checkExpressions(Report& report)
{
    auto expression = [](const std::string& where, const std::string& text) {
        // Blank or whitespace-only texts are skipped, since an empty field holds no expression.
        if (trimView(text).empty())
            return;
        expectParses(where, text, [&] { script::parseExpression(text); });
    };
    for (const Variable& variable : report.variables)
        if (!variable.isCategory)
            expression("variable " + variable.name, variable.value);
    // The script is parsed only when its language is PascalScript, compared without regard to
    // case, and its text is not empty. An empty text is passed, so a failure names only "script"
    // and the error.
    if (equalsIgnoreCase(report.scriptLanguage, "PascalScript") && !report.scriptText.empty())
        expectParses("script", "", [&] { script::parseProgram(report.scriptText); });

    auto checkView = [&](const View& view) {
        if (const Memo* memo = view.memo()) {
            // Memo texts are compiled only when the memo allows expressions, using the memo's own
            // open and close delimiters joined by a comma.
            if (memo->allowExpressions)
                expectParses("memo " + view.name, memo->text, [&] {
                    script::compileMemo(memo->text, memo->expressionOpen + "," + memo->expressionClose);
                });
            for (const Highlight& highlight : memo->highlights)
                expression("highlight of " + view.name, highlight.condition);
        }
        if (view.is<CheckBox>())
            expression("check box " + view.name, view.as<CheckBox>().expression);
        if (view.is<Barcode>())
            expression("barcode " + view.name, view.as<Barcode>().expression);
    };
    for (auto& page : report.pages) {
        for (auto& view : page->views)
            checkView(*view);
        for (auto& band : page->bands) {
            // Every band is checked for both fields; empty ones return at once through the blank
            // check.
            expression("condition of " + band->name, band->condition);
            expression("filter of " + band->name, band->filter);
            for (auto& view : band->views)
                checkView(*view);
        }
    }
}

TEST(TemplateExpressions, OurFixturesParse)
{
    auto files = templatesIn(PT_FIXTURES_DIR "/model");
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        ErrorSink errors;
        // Load errors are collected but not checked here; only the expressions of what loaded are
        // parsed.
        Report report = loadReportFromFile(file.string(), errors);
        checkExpressions(report);
    }
}

TEST(TemplateExpressions, RealTemplatesParse)
{
    auto files = templatesIn(PT_CORPUS_DIR);
    // An empty corpus folder means the real templates are absent. That fails the test on Linux and
    // skips it on Windows.
    if (files.empty())
        PT_MISSING() << "no corpus at " << PT_CORPUS_DIR;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        ErrorSink errors;
        Report report = loadReportFromFile(file.string(), errors);
        checkExpressions(report);
    }
}

}  // namespace
}  // namespace pt::engine::model
