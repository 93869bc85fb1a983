// Every real template of the corpus prepares against small in-memory data: up to three
// of its data sets, each with the fields the template reads.

#include "layout_helpers.h"

#include "base/strings.h"
#include "engine/script/memo_expansion.h"
#include "engine/script/parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include "support/missing_tool.h"

namespace pt::engine::layout::testing {
namespace {

namespace fs = std::filesystem;

using FieldsByDataset = std::map<std::string, std::set<std::string, LessIgnoreCase>, LessIgnoreCase>;

// Asks collectDataFields for every data-field node in the expression tree, then files each field
// name under its data set name; a field read twice is kept once, because the set holds each name a
// single time.
void collectFromExpression(const script::Expr& expr, FieldsByDataset& out)
{
    std::vector<const script::Expr*> fields;
    script::collectDataFields(expr, fields);
    for (const auto* f : fields)
        out[f->dataset].insert(f->field);
}

// compileMemo splits the memo into parts, and only the parts that carry an expression can read
// fields. Plain text parts have a null expr and add nothing.
void collectFromText(const std::string& text, FieldsByDataset& out)
{
    try {
        auto compiled = script::compileMemo(text);
        for (const auto& part : compiled.parts)
            if (part.expr)
                collectFromExpression(*part.expr, out);
    } catch (const std::exception&) {
        // A memo that does not parse reads no fields here; preparing reports it.
    }
}

void collectFromCondition(const std::string& text, FieldsByDataset& out)
{
    // A blank condition or filter is skipped before parsing, so an unused band property never goes
    // through the parser. Text that fails to parse is swallowed just below.
    if (trimView(text).empty())
        return;
    try {
        collectFromExpression(*script::parseExpression(text), out);
    } catch (const std::exception&) {
    }
}

// Walks every page: the views placed on the page itself, then each band's condition, filter, data
// set and views. The result maps each data set name to the fields the template reads from it.
FieldsByDataset referencedFields(const model::Report& report)
{
    FieldsByDataset out;
    auto viewFields = [&](const model::View& v) {
        // A view's bound field is filed under dataSetName when that is set, else under dataSet.
        // Bands choose their data set name in the same way.
        if (!v.dataField.empty())
            out[v.dataSetName.empty() ? v.dataSet : v.dataSetName].insert(v.dataField);
        if (const model::Memo* memo = v.memo())
            collectFromText(memo->text, out);
    };
    for (const auto& page : report.pages) {
        for (const auto& v : page->views)
            viewFields(*v);
        for (const auto& band : page->bands) {
            collectFromCondition(band->condition, out);
            collectFromCondition(band->filter, out);
            const std::string& ds = band->dataSetName.empty() ? band->dataSet : band->dataSetName;
            // Touching out[ds] creates an empty entry, so a band's data set still gets sample rows
            // even when no field of it is read.
            if (!ds.empty())
                out[ds];
            for (const auto& v : band->views)
                viewFields(*v);
        }
    }
    return out;
}

// Builds one String column per field name and three rows, where each cell is r * 10 + column
// index. For example, row 2, column 1 holds "21". An empty name set gives three rows with no
// columns.
std::shared_ptr<MemoryDataset> sampleData(const std::set<std::string, LessIgnoreCase>& names)
{
    std::vector<FieldInfo> fields;
    for (const auto& n : names)
        fields.push_back({n, FieldType::String});
    std::vector<std::vector<Variant>> rows;
    for (int r = 1; r <= 3; ++r) {
        std::vector<Variant> row;
        for (std::size_t f = 0; f < fields.size(); ++f)
            row.push_back(Variant(std::to_string(r * 10 + int(f))));
        rows.push_back(std::move(row));
    }
    return table(std::move(fields), std::move(rows));
}

TEST(Corpus, EveryTemplatePreparesPages)
{
    const fs::path corpus = PT_CORPUS_DIR;
    if (!fs::is_directory(corpus))
        PT_MISSING() << "no corpus at " << corpus;
    int prepared = 0;
    // Each .fr3 file in the corpus directory is one case; SCOPED_TRACE names the file in any
    // failure.
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() != ".fr3")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ErrorSink loadErrors;
        model::Report report = model::loadReportFromFile(entry.path().string(), loadErrors);
        // Up to three of its data sets take part; the others leave the list.
        if (report.datasets.size() > 3)
            report.datasets.resize(3);
        // The fields come from pages and bands, not from the data set list, so truncating that
        // list does not change them.
        FieldsByDataset fields = referencedFields(report);
        std::vector<NamedData> data;
        std::set<std::string, LessIgnoreCase> chosen;
        // First the report's own data sets, in their order, each once. fields[name] adds an empty
        // set for a data set that no field reads.
        for (const auto& ref : report.datasets) {
            const std::string& name = ref.dataSetName.empty() ? ref.dataSet : ref.dataSetName;
            if (!name.empty() && chosen.insert(name).second)
                data.push_back({name, sampleData(fields[name])});
        }
        // Leftover slots, up to three in all, go to data sets that fields read but the report does
        // not declare. They are taken in the map's order.
        for (const auto& [name, names] : fields) {
            if (data.size() >= 3)
                break;
            if (!name.empty() && chosen.insert(name).second)
                data.push_back({name, sampleData(names)});
        }
        Outcome out = prepareReportFrom(report, data);
        std::string errors;
        // All preparation errors are joined so that they show when no page was produced.
        for (const auto& line : out.errors.lines())
            errors += line + "\n";
        EXPECT_FALSE(out.report.pages.empty()) << errors;
        for (const auto& page : out.report.pages)
            for (const auto& item : page.items) {
                EXPECT_FALSE(item.name.empty());
                EXPECT_GE(item.box.w, 0);
            }
        ++prepared;
    }
    // Fails when the directory held no .fr3 file, so an empty corpus cannot pass.
    EXPECT_GT(prepared, 0);
}

}  // namespace
}  // namespace pt::engine::layout::testing
