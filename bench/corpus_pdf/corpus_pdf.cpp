// Lays out report templates with made-up rows and writes each as a PDF, so what the PDF
// export makes of real templates can be measured (structure_figures.py). Every data set
// a template lists gets the fields its texts name, N rows of numbers written as text:
//   build/release/bench/bench_corpus_pdf --rows 12 --out /tmp/corpus-pdf /work/shared/corpus/*.fr3

#include "engine/core/dataset.h"
#include "engine/core/error_sink.h"
#include "engine/export/pdf/pdf_export.h"
#include "engine/format/format_settings.h"
#include "engine/layout/prepare.h"
#include "engine/model/reader.h"
#include "engine/text/font_library.h"
#include "report/document_information.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <cctype>
#include <string_view>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace pt::engine;
namespace fs = std::filesystem;

// Reads the whole template in binary, so the XML references that quotedFields looks for arrive
// exactly as written.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Field names by data set, as the template's texts quote them: Set."Field", the quotes
// written as they are or as XML references. A scan, since std::regex recurses per
// character and overflows the stack on large templates.
std::map<std::string, std::set<std::string>> quotedFields(const std::string& xml)
{
    // For each '.', walks back over name characters, then checks whether a quote form follows. For
    // example, frxDsReport1.&#34;isi&#34; adds "isi" under "frxDsReport1". Duplicates collapse in
    // the set.
    std::map<std::string, std::set<std::string>> fields;
    auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t dot = xml.find('.'); dot != std::string::npos; dot = xml.find('.', dot + 1)) {
        std::size_t start = dot;
        while (start > 0 && isName(xml[start - 1]))
            --start;
        // A dot with no name character before it, such as one in " .5" or "(.", is skipped.
        if (start == dot)
            continue;
        for (const std::string_view quote : {"\"", "&quot;", "&#34;"}) {
            // dot + 1 never exceeds the string's size, and a tail shorter than the quote simply
            // fails to compare equal.
            if (xml.compare(dot + 1, quote.size(), quote) != 0)
                continue;
            const std::size_t begin = dot + 1 + quote.size();
            // The closing quote must be the same form as the opening one: "&quot;" is closed only
            // by "&quot;".
            const std::size_t end = xml.find(quote, begin);
            // The 128-byte limit keeps a quote with no nearby partner from capturing a long
            // stretch of markup as a field name.
            if (end != std::string::npos && end - begin < 128)
                fields[xml.substr(start, dot - start)].insert(xml.substr(begin, end - begin));
            // Stops after the first form that matches. The forms cannot both match, since only the
            // entities begin with '&'.
            break;
        }
    }
    return fields;
}

std::shared_ptr<MemoryDataset> madeUpRows(const std::set<std::string>& names, std::size_t rows)
{
    std::vector<FieldInfo> fields;
    for (const auto& name : names)
        fields.push_back({name, FieldType::String});
    // A data set whose fields were never quoted still gets one placeholder column, so it can
    // supply rows.
    if (fields.empty())
        fields.push_back({"nomor", FieldType::String});
    // Digits, which both texts and sums take.
    std::vector<std::vector<Variant>> data(rows);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t f = 0; f < fields.size(); ++f)
            data[r].push_back(Variant(std::to_string((r + 1) * 100 + f)));
    return std::make_shared<MemoryDataset>(std::move(fields), std::move(data));
}

bool writePdf(const fs::path& templatePath, const fs::path& out, std::size_t rows)
{
    ErrorSink errors;
    const model::Report report = model::loadReportFromFile(templatePath.string(), errors);
    const auto fields = quotedFields(readFile(templatePath));
    // sources holds raw pointers into the datasets, and sets keeps those datasets alive until
    // prepareReport and the writer are done.
    std::vector<std::shared_ptr<MemoryDataset>> sets;
    std::vector<DataSource> sources;
    // For each data set the report lists, merges the names quoted under either its DataSet or its
    // DataSetName. It registers the set under DataSetName, or under DataSet when the name is
    // empty.
    for (const auto& ref : report.datasets) {
        std::set<std::string> names;
        for (const auto& key : {ref.dataSet, ref.dataSetName})
            if (auto found = fields.find(key); found != fields.end())
                names.insert(found->second.begin(), found->second.end());
        sets.push_back(madeUpRows(names, rows));
        sources.push_back({ref.dataSetName.empty() ? ref.dataSet : ref.dataSetName, sets.back().get()});
    }
    FontLibrary fonts;
    const FormatSettings settings;
    layout::PrepareEnvironment env{settings, sources, {}, errors, fonts, DateTime{46000.5}, {}};
    PdfWriter writer(pt::report::reportPdfSettings(1718000000));
    // prepareReport hands each prepared page to the writer as its sink. finish then assembles the
    // document, and joined gives its bytes.
    layout::prepareReport(report, env, writer);
    const std::string bytes = writer.finish().joined();
    std::ofstream(out, std::ios::binary) << bytes;
    // Load and layout messages are printed after the PDF is written, each prefixed with the
    // template's file name. A template that logs errors still produces its file.
    for (const auto& line : errors.lines())
        std::fprintf(stderr, "%s: %s\n", templatePath.filename().c_str(), line.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t rows = 12;
    fs::path out = "corpus-pdf";
    std::vector<fs::path> templates;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc)
            rows = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else
            templates.emplace_back(argv[i]);
    }
    if (templates.empty()) {
        std::fprintf(stderr, "usage: bench_corpus_pdf [--rows N] [--out DIR] <template.fr3>...\n");
        return 2;
    }
    fs::create_directories(out);
    int failed = 0;
    // Each template runs in its own try block, so one failing load or export is reported and the
    // rest still run. Any failure makes the exit status 1.
    for (const auto& path : templates) {
        try {
            writePdf(path, out / (path.stem().string() + ".pdf"), rows);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", path.filename().c_str(), error.what());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
