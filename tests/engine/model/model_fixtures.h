/*
 * Helpers for the model tests: build paths under PT_FIXTURES_DIR/model, read a file's raw bytes,
 * and load a fixture through loadReportFromFile into the caller's ErrorSink. The lookups for
 * views, bands and memos throw std::runtime_error when the name is absent, so a test stops at once
 * instead of going on with a null pointer.
 */
#pragma once
// Loading the model fixtures of tests/fixtures/model.

#include "engine/core/error_sink.h"
#include "engine/model/reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace pt::engine::model::testing {

inline std::string fixturePath(const std::string& name)
{
    return std::string(PT_FIXTURES_DIR) + "/model/" + name;
}

// A file that cannot be opened yields an empty string rather than an error, so callers check the
// content they need.
inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline Report loadFixture(const std::string& name, ErrorSink& errors)
{
    return loadReportFromFile(fixturePath(name), errors);
}

// A view that must exist; fails the test when it does not.
inline View& viewNamed(Report& report, const std::string& name)
{
    View* view = report.findView(name);
    if (!view)
        throw std::runtime_error("no view " + name);
    return *view;
}

inline Band& bandNamed(Report& report, const std::string& name)
{
    Band* band = report.findBand(name);
    if (!band)
        throw std::runtime_error("no band " + name);
    return *band;
}

inline const Memo& memoNamed(Report& report, const std::string& name)
{
    // A view that exists but is not a memo returns null from memo(), and that is reported
    // separately from a missing view.
    const Memo* memo = viewNamed(report, name).memo();
    if (!memo)
        throw std::runtime_error(name + " is no memo");
    return *memo;
}

}  // namespace pt::engine::model::testing
