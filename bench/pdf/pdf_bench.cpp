// Measures exportPdf on a generated budget listing (40 rows of three text items per
// page, a title, column heads, a footer and optionally the draft watermark).
//   bench_pdf [--pages N] [--repeat N] [--draft] [--fed] [--out file.pdf]
// With --fed the pages go to a PdfWriter one at a time, each a copy of one of ten
// prepared pages dropped right after the call, as the band engine hands them over: the
// process's peak memory is then the writer's and the output's, not the report's.

#include "engine/export/pdf/pdf_export.h"
#include "document_settings.h"
#include "report_builder.h"
#include "sample_reports.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    int pages = 200, repeat = 3;
    bool draft = false, fedPages = false;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--pages" && i + 1 < argc)
            pages = std::stoi(argv[++i]);
        else if (arg == "--repeat" && i + 1 < argc)
            repeat = std::stoi(argv[++i]);
        else if (arg == "--draft")
            draft = true;
        else if (arg == "--fed")
            fedPages = true;
        else if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--pages N] [--repeat N] [--draft] [--fed] [--out file.pdf]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!pt::engine::testing::findFace("Liberation Sans")) {
        std::fprintf(stderr, "Liberation Sans is not installed\n");
        return 1;
    }

    auto t0 = std::chrono::steady_clock::now();
    constexpr int kFedPattern = 10;
    pt::engine::PreparedReport report =
        pt::engine::testing::budgetReport(fedPages ? std::min(pages, kFedPattern) : pages, draft);
    auto t1 = std::chrono::steady_clock::now();
    std::printf("prepared %d pages by hand in %.3f s (shaping, not measured below)\n", pages,
                std::chrono::duration<double>(t1 - t0).count());

    const auto settings = pt::engine::testing::documentSettings(0);
    double best = 1e9;
    std::string bytes;
    for (int r = 0; r < repeat; ++r) {
        auto start = std::chrono::steady_clock::now();
        if (fedPages) {
            pt::engine::PdfWriter writer(settings);
            for (int p = 0; p < pages; ++p) {
                auto page = std::make_unique<pt::engine::PreparedPage>(report.pages[p % report.pages.size()]);
                writer.addPage(*page);
            }
            bytes = writer.finish().joined();
        } else {
            bytes = pt::engine::exportPdf(report, settings);
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, seconds);
        std::printf("run %d: %.3f s, %.1f pages/s\n", r + 1, seconds, pages / seconds);
    }
    std::printf("best: %.3f s, %.1f pages/s, %zu bytes (%.1f KiB/page)\n", best, pages / best, bytes.size(),
                bytes.size() / 1024.0 / pages);
    if (!out.empty())
        std::ofstream(out, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return 0;
}
