#pragma once
// Runs the external PDF checkers (qpdf, poppler, pikepdf) on files the tests write.

#include "engine/prepared/prepared_report.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pt::engine::testing {

struct ToolResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

ToolResult runTool(const std::string& command);
bool haveTool(const std::string& program);

// A fresh file path under the build tree for this test's outputs.
std::filesystem::path outputPath(const std::string& fileName);
std::filesystem::path writeFile(const std::string& fileName, const std::string& bytes);

std::string quote(const std::filesystem::path& path);

// A page rendered by pdftoppm at 96 dots per inch, so pixels are page px (at another
// resolution when given).
struct Rendered {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Color at(int x, int y) const;
    bool valid() const { return width > 0; }
};
Rendered renderPage(const std::filesystem::path& pdf, int pageNumber, double dotsPerInch = 96);

}  // namespace pt::engine::testing
