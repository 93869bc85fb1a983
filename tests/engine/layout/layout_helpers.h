/*
 * Builds in-memory datasets, loads layout fixtures and runs prepareReport over them, gathering the
 * prepared pages, errors and end-of-document calls into one Outcome. prepareFixture loads a
 * template and hands it to prepareReportFrom, which wires the data sources, step budget and font
 * library into a PrepareEnvironment. itemsNamed, textOf and textsNamed then read items back from
 * the pages by name. Every caller shares one static FontLibrary and one static FormatSettings.
 */
#pragma once
// Preparing small templates against in-memory data, and finding items on the result.

#include "engine/core/dataset.h"
#include "engine/core/error_sink.h"
#include "engine/format/format_settings.h"
#include "engine/layout/prepare.h"
#include "engine/model/reader.h"
#include "engine/prepared/prepared_report.h"
#include "engine/text/font_library.h"

#include <memory>
#include <string>
#include <vector>

namespace pt::engine::layout::testing {

inline std::string fixturePath(const std::string& name)
{
    // The path is only joined, not checked; PT_FIXTURES_DIR must be defined by the build.
    return std::string(PT_FIXTURES_DIR) + "/layout/" + name;
}

// Returns the same function-local static on every call, built on the first, so anything one test
// does to it is seen by later tests.
inline FontLibrary& sharedFonts()
{
    static FontLibrary fonts;  // loading fonts is slow; every test reads the same ones
    return fonts;
}

// prepareReportFrom passes only dataset.get() to the environment, so this owning pointer is what
// keeps the data alive during preparation.
struct NamedData {
    std::string userName;
    std::shared_ptr<MemoryDataset> dataset;
};

struct Outcome {
    PreparedReport report;
    ErrorSink errors;
    // Counts how often the environment's onEndDoc callback ran during one preparation.
    int endDocCalls = 0;
};

inline Outcome prepareReportFrom(const model::Report& report, const std::vector<NamedData>& data,
                                 std::vector<model::Variable> variables = {},
                                 std::uint64_t stepBudget = script::StepBudget::kDefaultSteps,
                                 DateTime now = DateTime{46000.5})
{
    static const FormatSettings settings;
    Outcome out;
    // The second member is the data source list, left empty here and filled by the loop below;
    // out.errors is bound by reference, so errors raised while preparing land in the returned
    // Outcome.
    PrepareEnvironment env{settings, {}, std::move(variables), out.errors, sharedFonts(), now, {}};
    env.stepBudget = stepBudget;
    for (const auto& d : data)
        env.dataSources.push_back({d.userName, d.dataset.get()});
    env.onEndDoc = [&out] { ++out.endDocCalls; };
    out.report = prepareReport(report, env);
    return out;
}

inline Outcome prepareFixture(const std::string& name, const std::vector<NamedData>& data,
                              std::vector<model::Variable> variables = {})
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath(name), loadErrors);
    // Load errors are appended after preparation with a "load: " prefix, so they follow the
    // preparation's own errors, and a template with load errors is still prepared.
    Outcome out = prepareReportFrom(report, data, std::move(variables));
    for (const auto& line : loadErrors.lines())
        out.errors.add("load: " + line);
    return out;
}

// Items of a page whose name is `name`, in drawing order.
inline std::vector<const PreparedItem*> itemsNamed(const PreparedPage& page, const std::string& name)
{
    std::vector<const PreparedItem*> out;
    for (const auto& item : page.items)
        if (item.name == name)
            out.push_back(&item);
    return out;
}

inline std::string textOf(const PreparedItem& item)
{
    // Non-text items yield an empty string, so they cannot be told apart from empty text.
    return item.is<TextContent>() ? item.as<TextContent>().text : std::string();
}

inline std::vector<std::string> textsNamed(const PreparedReport& report, const std::string& name)
{
    std::vector<std::string> out;
    for (const auto& page : report.pages)
        for (const auto* item : itemsNamed(page, name))
            out.push_back(textOf(*item));
    return out;
}

inline std::shared_ptr<MemoryDataset> table(std::vector<FieldInfo> fields,
                                            std::vector<std::vector<Variant>> rows)
{
    return std::make_shared<MemoryDataset>(std::move(fields), std::move(rows));
}

constexpr double kMm = kPxPerMm;

}  // namespace pt::engine::layout::testing
