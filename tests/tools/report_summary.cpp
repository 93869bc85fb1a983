/*
 * Builds the text outline of a loaded report model that the summary tool prints. A header lists
 * load errors, version, script, engine options, data sets, variables and styles, and then each
 * page follows with its free views and bands. Each view line gives kind, name, position and size,
 * plus a detail chosen by the view's type. With SummaryOptions::showTexts off the view lines are
 * dropped, but each band's per-kind counts stay. Small helpers format numbers and shorten texts so
 * each entry stays on one line.
 */
#include "report_summary.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace pt::tools {
namespace {

using namespace engine::model;

// %g drops trailing zeros, so 210.0 prints as 210 and 0.5 as 0.5. Values past six significant
// digits are rounded or switch to exponent form.
std::string number(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Line breaks become spaces so the text stays on one line. A text longer than `limit` bytes is cut
// and "..." is added.
std::string shortText(std::string text, size_t limit = 60)
{
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    if (text.size() > limit) {
        size_t cut = limit;
        // The cut moves back over UTF-8 continuation bytes (10xxxxxx) to the start of a character,
        // which is then left out. With limit 60 and a two-byte character at bytes 59 and 60, the
        // text is cut to 59 bytes.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;  // whole characters
        text = text.substr(0, cut) + "...";
    }
    return text;
}

std::string kindName(ViewKind kind)
{
    switch (kind) {
    case ViewKind::Memo: return "memo";
    case ViewKind::SysMemo: return "sysmemo";
    case ViewKind::DmpMemo: return "dmpmemo";
    case ViewKind::Picture: return "picture";
    case ViewKind::Line: return "line";
    case ViewKind::DmpLine: return "dmpline";
    case ViewKind::Shape: return "shape";
    case ViewKind::Subreport: return "subreport";
    case ViewKind::CheckBox: return "checkbox";
    case ViewKind::Barcode: return "barcode";
    case ViewKind::Barcode2D: return "barcode2d";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

std::string pictureFormatName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::None: return "none";
    case PictureFormat::Png: return "png";
    case PictureFormat::Jpeg: return "jpeg";
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Gif: return "gif";
    case PictureFormat::Metafile: return "metafile";
    case PictureFormat::Unknown: return "unknown";
    }
    return "?";
}

std::string viewDetail(const View& view)
{
    // A view that yields a memo shows its shortened text in quotes. This check comes first, so
    // such a view never reaches the type checks below.
    if (const Memo* memo = view.memo())
        return "\"" + shortText(memo->text) + "\"";
    if (view.is<Picture>()) {
        const Picture& picture = view.as<Picture>();
        return pictureFormatName(picture.format) + " " + std::to_string(picture.bytes.size()) + " bytes" +
               (view.dataField.empty() ? "" : " field " + view.dataField);
    }
    if (view.is<Subreport>())
        return "page " + view.as<Subreport>().page;
    if (view.is<Barcode>()) {
        const Barcode& code = view.as<Barcode>();
        // A barcode with an expression shows it bare; otherwise its fixed text is shown in quotes.
        return code.barType + " " + (code.expression.empty() ? "\"" + code.text + "\"" : code.expression);
    }
    if (view.is<Barcode2D>())
        return view.as<Barcode2D>().barType;
    if (view.is<CheckBox>())
        return view.as<CheckBox>().checked ? "checked" : "unchecked";
    // Other views have no detail, so describeView writes nothing after the size.
    return {};
}

void describeView(std::ostringstream& out, const View& view, const std::string& indent,
                  const SummaryOptions& options)
{
    if (!options.showTexts)
        return;
    out << indent << kindName(view.kind) << " " << view.name << " @" << number(view.left) << ","
        << number(view.top) << " " << number(view.width) << "x" << number(view.height);
    if (!view.visible)
        out << " hidden";
    std::string detail = viewDetail(view);
    if (!detail.empty())
        out << " " << detail;
    out << "\n";
}

// Counts the views of each kind name; std::map orders the result by name, as in "1 line, 2 memo".
// An empty band gives "no views".
std::string countViews(const std::vector<std::unique_ptr<View>>& views)
{
    std::map<std::string, int> counts;
    for (const auto& view : views)
        ++counts[kindName(view->kind)];
    std::string text;
    for (const auto& [kind, count] : counts)
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    return text.empty() ? "no views" : text;
}

}  // namespace

std::string summarizeReport(const Report& report, const std::vector<std::string>& loadErrors,
                            const SummaryOptions& options)
{
    std::ostringstream out;
    out << "load errors: " << loadErrors.size() << "\n";
    for (const auto& line : loadErrors)
        out << "  " << line << "\n";
    out << "version: " << (report.version.empty() ? "(none)" : report.version) << ", script "
        << report.scriptLanguage << " (" << report.scriptLines().size() << " lines)\n";
    out << "options: ConvertNulls=" << report.engineOptions.convertNulls
        << " DoublePass=" << report.engineOptions.doublePass
        << " IgnoreDevByZero=" << report.engineOptions.ignoreDevByZero
        << " IgnoreExprError=" << report.engineOptions.ignoreExprError
        << " PrintIfEmpty=" << report.engineOptions.printIfEmpty << "\n";
    out << "datasets:";
    for (const auto& entry : report.datasets)
        out << " " << entry.dataSetName;
    out << "\nvariables:";
    for (const auto& variable : report.variables)
        if (!variable.isCategory)
            out << " " << variable.name << "=" << shortText(variable.value, 30);
    out << "\nstyles:";
    for (const auto& style : report.styles)
        out << " " << style.name;
    out << "\n";
    for (const auto& page : report.pages) {
        out << "page " << page->name << " (" << page->className << ")";
        // Paper size and margins appear only for printable pages, so a dialog page goes straight
        // to its band count.
        if (page->printable())
            out << " " << number(page->paperWidth) << "x" << number(page->paperHeight) << " mm, margins "
                << number(page->leftMargin) << "/" << number(page->topMargin) << "/"
                << number(page->rightMargin) << "/" << number(page->bottomMargin)
                << (page->orientation == Orientation::Landscape ? ", landscape" : "");
        out << ", " << page->bands.size() << " bands, " << page->views.size() << " free views\n";
        for (const auto& view : page->views)
            describeView(out, *view, "    ", options);
        for (const auto& band : page->bands) {
            out << "  band " << band->name << " (" << bandKindName(band->kind)
                << ") h=" << number(band->height);
            if (!band->dataSetName.empty())
                out << " dataset=" << band->dataSetName;
            if (!band->condition.empty())
                out << " condition=" << band->condition;
            if (!band->visible)
                out << " hidden";
            out << ": " << countViews(band->views) << "\n";
            for (const auto& view : band->views)
                describeView(out, *view, "    ", options);
        }
    }
    return out.str();
}

}  // namespace pt::tools
