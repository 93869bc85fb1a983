/*
 * Turns the bytes of a report template into the Report model. The bytes become UTF-8 XML and are
 * parsed with pugixml. When the root is an inherited template, it is merged over its parent files,
 * which are read from the same folder. TemplateReader then walks the root in a fixed order: report
 * attributes, the data set, variable and style collections (from the hex property stream first,
 * then from child elements), and then pages, bands, views and view children. Each element's values
 * are decoded with a code page passed down the tree unless a Font.Charset overrides it. Unknown
 * classes are added to the error sink and reading goes on.
 */
#include "engine/model/reader.h"

#include "base/encoding.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/whole_file.h"
#include "engine/model/inheritance.h"
#include "engine/model/property_reader.h"
#include "engine/model/property_stream.h"
#include "engine/model/text_decoding.h"
#include "engine/model/value_parsing.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

namespace pt::engine::model {
namespace {

// Nesting limit for bands inside bands: once the depth passes 64, the children readers return
// without reading, so deeper elements are dropped with no error.
constexpr int kMaxDepth = 64;
// Limit on the parent chain: a template reached at depth 8 that is itself inherited fails, so at
// most eight ancestors are merged.
constexpr int kMaxInheritance = 8;

// Pairs an XML element name with the kind it stands for in one of the class tables below.
template <class K>
struct ClassName {
    std::string_view name;
    K kind;
};

constexpr ClassName<PageKind> kPageClasses[] = {
    {"TfrxReportPage", PageKind::Report},
    {"TfrxDMPPage", PageKind::DotMatrix},
    {"TfrxDialogPage", PageKind::Dialog},
    {"TfrxDataPage", PageKind::Data},
};

constexpr ClassName<BandKind> kBandClasses[] = {
    {"TfrxReportTitle", BandKind::ReportTitle},
    {"TfrxReportSummary", BandKind::ReportSummary},
    {"TfrxPageHeader", BandKind::PageHeader},
    {"TfrxPageFooter", BandKind::PageFooter},
    {"TfrxColumnHeader", BandKind::ColumnHeader},
    {"TfrxColumnFooter", BandKind::ColumnFooter},
    {"TfrxHeader", BandKind::Header},
    {"TfrxFooter", BandKind::Footer},
    {"TfrxMasterData", BandKind::MasterData},
    {"TfrxDetailData", BandKind::DetailData},
    {"TfrxSubdetailData", BandKind::SubdetailData},
    {"TfrxDataBand4", BandKind::DataBand4},
    {"TfrxDataBand5", BandKind::DataBand5},
    {"TfrxDataBand6", BandKind::DataBand6},
    {"TfrxGroupHeader", BandKind::GroupHeader},
    {"TfrxGroupFooter", BandKind::GroupFooter},
    {"TfrxChild", BandKind::Child},
    {"TfrxOverlay", BandKind::Overlay},
};

constexpr ClassName<ViewKind> kViewClasses[] = {
    {"TfrxMemoView", ViewKind::Memo},           {"TfrxSysMemoView", ViewKind::SysMemo},
    {"TfrxDMPMemoView", ViewKind::DmpMemo},     {"TfrxPictureView", ViewKind::Picture},
    {"TfrxLineView", ViewKind::Line},           {"TfrxDMPLineView", ViewKind::DmpLine},
    {"TfrxShapeView", ViewKind::Shape},         {"TfrxSubreport", ViewKind::Subreport},
    {"TfrxCheckBoxView", ViewKind::CheckBox},   {"TfrxBarCodeView", ViewKind::Barcode},
    {"TfrxBarcode2DView", ViewKind::Barcode2D},
};

// Linear scan with a case-insensitive compare, so "tfrxmemoview" finds Memo. The first match wins,
// and a name in no entry gives nullopt.
template <class K, size_t N>
std::optional<K> lookupClass(const ClassName<K> (&table)[N], std::string_view name)
{
    for (const auto& entry : table)
        if (equalsIgnoreCase(entry.name, name))
            return entry.kind;
    return std::nullopt;
}

bool isNamed(const pugi::xml_node& node, std::string_view name)
{
    return equalsIgnoreCase(node.name(), name);
}

// Elements of a template, skipping text and comments.
template <class F>
void forEachElement(const pugi::xml_node& node, F&& visit)
{
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element)
            visit(child);
}

std::string cannotFindClass(std::string_view name) { return "Cannot find class " + std::string(name); }

// Parses the attribute text a property stream keeps per collection item
// (` DataSet="x" DataSetName="y"`).
Attributes attributesOfItemText(std::string_view text, int codePage)
{
    Attributes attributes;
    // Wraps the text in a self-closing element so that pugixml parses it as attributes; `
    // DataSet="x"` becomes `<i  DataSet="x"/>`.
    std::string wrapped = "<i " + std::string(text) + "/>";
    pugi::xml_document doc;
    doc.load_buffer(wrapped.data(), wrapped.size(), pugi::parse_minimal, pugi::encoding_utf8);
    for (pugi::xml_attribute attribute : doc.first_child().attributes())
        attributes[attribute.name()] = decodeAttributeValue(attribute.value(), codePage);
    return attributes;
}

std::string streamText(const StreamValue& value, int codePage)
{
    // Renders a stream value as the text an XML attribute would hold, so collection items go
    // through the same property readers.
    if (value.kind == StreamValue::Kind::String || value.kind == StreamValue::Kind::Ident)
        return decodeAttributeValue(value.text, codePage);
    if (value.kind == StreamValue::Kind::Integer)
        return std::to_string(value.integer);
    if (value.kind == StreamValue::Kind::Boolean)
        return value.boolean ? "True" : "False";
    if (value.kind == StreamValue::Kind::Float) {
        char buffer[32];
        // Up to 15 significant digits, so 0.1 prints as "0.1" and 2.0 as "2".
        std::snprintf(buffer, sizeof buffer, "%.15g", value.number);
        return buffer;
    }
    // A set becomes its names in brackets, as in "[fsBold,fsItalic]". An empty set becomes "[]".
    // Lists and collections give an empty string.
    if (value.kind == StreamValue::Kind::Set) {
        std::string names;
        for (const std::string& name : value.setNames)
            names += (names.empty() ? "" : ",") + name;
        return "[" + names + "]";
    }
    return {};
}

// The items of a stream collection property, as attribute maps. Lists hold one
// attribute text per item; collections hold properties.
std::vector<Attributes> streamItems(const StreamValue& value, int codePage)
{
    std::vector<Attributes> items;
    // A list item is either a string or a nested list whose first entry is the string. Empty
    // nested lists are skipped, and entries that are not strings are dropped.
    if (value.kind == StreamValue::Kind::List) {
        for (const StreamValue& item : value.items) {
            const StreamValue* text = &item;
            if (item.kind == StreamValue::Kind::List) {
                if (item.items.empty())
                    continue;
                text = &item.items.front();
            }
            if (text->kind == StreamValue::Kind::String)
                items.push_back(attributesOfItemText(text->text, codePage));
        }
    } else if (value.kind == StreamValue::Kind::Collection) {
        // A collection item is a property map. Each property becomes an attribute holding its text
        // form.
        for (const StreamProperties& properties : value.collection) {
            Attributes attributes;
            for (const auto& [name, property] : properties)
                attributes[name] = streamText(property, codePage);
            items.push_back(std::move(attributes));
        }
    }
    return items;
}

// Builds one Report from a parsed root. It shares the error sink and the model charge with its
// caller. It holds the file code page, which read() may still settle when the caller found none.
class TemplateReader {
public:
    TemplateReader(ErrorSink& errors, int fileCodePage, MemoryCharge& model)
        : errors_(errors), fileCodePage_(fileCodePage), model_(model)
    {
    }

    Report read(const pugi::xml_node& root)
    {
        Report report;
        report.className = root.name();
        // The property stream is read before the code page is settled, because its raw strings are
        // what the guess uses when the file bytes gave no answer.
        std::optional<StreamProperties> propData = reportPropData(root);
        // Zero means that loadReportFromBytes's guess found neither a declaration nor any bytes
        // outside UTF-8.
        if (fileCodePage_ == 0 && propData)
            fileCodePage_ = guessFileCodePage(rawStrings(*propData));
        // With no evidence at all, values that are not UTF-8 are decoded as code page 1252.
        if (fileCodePage_ == 0)
            fileCodePage_ = 1252;
        Attributes attributes = decodeAttributes(root, fileCodePage_);
        readReportProperties(attributes, report);
        // Collections first: views apply styles by name.
        if (propData)
            readReportPropData(*propData, report);
        // The first pass reads only the collection elements. Their entries are appended after
        // those from the property stream.
        forEachElement(root, [&](const pugi::xml_node& child) {
            if (isNamed(child, "Datasets"))
                readDatasets(child, report);
            else if (isNamed(child, "Variables"))
                readVariables(child, report);
            else if (isNamed(child, "Styles"))
                readStyles(child, report);
        });
        // The second pass reads pages. Because every style already exists here, a view's Style
        // name resolves whatever order the elements are written in. Any other element name is
        // reported as an unknown class.
        forEachElement(root, [&](const pugi::xml_node& child) {
            if (isNamed(child, "Datasets") || isNamed(child, "Variables") || isNamed(child, "Styles"))
                return;
            if (auto kind = lookupClass(kPageClasses, child.name()))
                readPage(child, *kind, report);
            else
                errors_.add(cannotFindClass(child.name()));
        });
        return report;
    }

private:
    // Returns nullptr when the name is absent. Otherwise it returns a pointer into the map, valid
    // while the map lives.
    static const std::string* attributeValue(const Attributes& attributes, std::string_view name)
    {
        auto it = attributes.find(name);
        return it == attributes.end() ? nullptr : &it->second;
    }

    // The code page of an element's non-UTF-8 values: the one its font charset names;
    // the file's when the charset names none; the parent element's when no charset is
    // written.
    int codePageOf(const pugi::xml_node& node, int inherited) const
    {
        // Only the first Font.Charset attribute counts. A value that is not an integer falls back
        // to the inherited code page rather than the file's.
        for (pugi::xml_attribute attribute : node.attributes()) {
            if (!equalsIgnoreCase(attribute.name(), "Font.Charset"))
                continue;
            std::int64_t charset = 0;
            if (!parseInteger(attribute.value(), charset))
                return inherited;
            int codePage = codePageOfCharset(int(charset));
            return codePage ? codePage : fileCodePage_;
        }
        return inherited;
    }

    // Charges an object of the model before it is made: its own size and its raw
    // attributes, which it keeps, each in a tree node of its own (the two texts and the
    // node's links and allocation header).
    void charge(std::size_t objectBytes, const Attributes& attributes)
    {
        // Fixed cost per map entry, added to the key and value lengths. For an entry Name="Memo1",
        // the charge is kEntryBytes + 4 + 5.
        constexpr std::size_t kEntryBytes = sizeof(Attributes::value_type) + 48;
        std::size_t bytes = objectBytes;
        for (const auto& attribute : attributes)
            bytes += kEntryBytes + attribute.first.size() + attribute.second.size();
        // The grow happens before the object is built, so a budget overrun stops the reading
        // before any allocation.
        model_.grow(bytes);
    }

    // Later attributes with the same name replace earlier ones.
    Attributes decodeAttributes(const pugi::xml_node& node, int codePage) const
    {
        Attributes attributes;
        for (pugi::xml_attribute attribute : node.attributes())
            attributes.insert_or_assign(std::string(attribute.name()),
                                        decodeAttributeValue(attribute.value(), codePage));
        return attributes;
    }

    // The report's property stream (its older form of the collections), when present.
    std::optional<StreamProperties> reportPropData(const pugi::xml_node& root)
    {
        // Only the first PropData attribute is read. If hex decoding or stream parsing fails, an
        // error is added and nullopt is returned, so the collections then come only from child
        // elements.
        for (pugi::xml_attribute attribute : root.attributes()) {
            if (!equalsIgnoreCase(attribute.name(), "PropData"))
                continue;
            auto bytes = decodeHex(attribute.value());
            auto properties = bytes ? readPropertyStream(*bytes) : std::nullopt;
            if (!properties)
                errors_.add("Cannot read the report's property data");
            return properties;
        }
        return std::nullopt;
    }

    // Every string of a property stream, raw, one per line: what the code page guess
    // looks at when the file itself shows no ANSI bytes.
    static std::string rawStrings(const StreamProperties& properties)
    {
        std::string out;
        // The lambda takes itself as a parameter so it can recurse. It walks nested lists and
        // collection items depth first, in stream order.
        auto visit = [&](const StreamValue& value, auto& self) -> void {
            if (value.kind == StreamValue::Kind::String)
                out += value.text + "\n";
            for (const StreamValue& item : value.items)
                self(item, self);
            for (const StreamProperties& item : value.collection)
                for (const auto& entry : item)
                    self(entry.second, self);
        };
        for (const auto& entry : properties)
            visit(entry.second, visit);
        return out;
    }

    void readReportPropData(const StreamProperties& properties, Report& report)
    {
        // Names are compared without case. Both "Style" and "Styles" feed the style list, and
        // every other property name is ignored.
        for (const auto& [name, value] : properties) {
            if (equalsIgnoreCase(name, "Datasets")) {
                for (const Attributes& item : streamItems(value, fileCodePage_))
                    addDataset(item, report);
            } else if (equalsIgnoreCase(name, "Variables")) {
                for (const Attributes& item : streamItems(value, fileCodePage_))
                    addVariable(item, report);
            } else if (equalsIgnoreCase(name, "Style") || equalsIgnoreCase(name, "Styles")) {
                for (const Attributes& item : streamItems(value, fileCodePage_))
                    addStyle(item, report);
            }
        }
    }

    static void addDataset(const Attributes& item, Report& report)
    {
        DatasetRef entry;
        PropertyReader r(item);
        r.text("DataSet", entry.dataSet);
        r.text("DataSetName", entry.dataSetName);
        // DataSetName falls back to DataSet, so DataSet="Orders" alone gives the name "Orders". An
        // item with both empty is dropped.
        if (entry.dataSetName.empty())
            entry.dataSetName = entry.dataSet;
        if (!entry.dataSetName.empty())
            report.datasets.push_back(std::move(entry));
    }

    static void addVariable(const Attributes& item, Report& report)
    {
        Variable variable;
        PropertyReader r(item);
        r.text("Name", variable.name);
        r.text("Value", variable.value);
        // Unnamed items are dropped. A name with a leading blank is kept as a category heading.
        if (variable.name.empty())
            return;
        variable.isCategory = variable.name.front() == ' ';
        report.variables.push_back(std::move(variable));
    }

    static void addStyle(const Attributes& item, Report& report)
    {
        Style style;
        readStyleProperties(item, style);
        // Styles without a name are dropped, since views find styles only by name.
        if (!style.name.empty())
            report.styles.push_back(std::move(style));
    }

    void readDatasets(const pugi::xml_node& node, Report& report)
    {
        forEachElement(node, [&](const pugi::xml_node& item) {
            addDataset(decodeAttributes(item, fileCodePage_), report);
        });
    }
    void readVariables(const pugi::xml_node& node, Report& report)
    {
        forEachElement(node, [&](const pugi::xml_node& item) {
            addVariable(decodeAttributes(item, fileCodePage_), report);
        });
    }
    // Unlike data sets and variables, each style element's own Font.Charset chooses its code page.
    void readStyles(const pugi::xml_node& node, Report& report)
    {
        forEachElement(node, [&](const pugi::xml_node& item) {
            addStyle(decodeAttributes(item, codePageOf(item, fileCodePage_)), report);
        });
    }

    void readPage(const pugi::xml_node& node, PageKind kind, Report& report)
    {
        auto page = std::make_unique<Page>();
        page->kind = kind;
        page->className = node.name();
        // The page's code page comes from its own charset or the file's. Its bands and views
        // inherit it unless they name their own.
        int codePage = codePageOf(node, fileCodePage_);
        Attributes attributes = decodeAttributes(node, codePage);
        charge(sizeof(Page), attributes);
        readPageProperties(attributes, *page);
        readPageChildren(node, *page, report, codePage, 0);
        report.pages.push_back(std::move(page));
    }

    void readPageChildren(const pugi::xml_node& node, Page& page, const Report& report, int codePage,
                          int depth)
    {
        if (depth > kMaxDepth)
            return;
        // On a page whose printable() is false, no band or view lookup is made, so every child
        // element is reported as an unknown class.
        bool printable = page.printable();
        forEachElement(node, [&](const pugi::xml_node& child) {
            auto bandKind = printable ? lookupClass(kBandClasses, child.name()) : std::nullopt;
            auto viewKind = printable ? lookupClass(kViewClasses, child.name()) : std::nullopt;
            if (bandKind) {
                readBand(child, *bandKind, page, report, codePage, depth + 1);
            } else if (viewKind) {
                // Views placed directly on the page take the page font as their parent font.
                page.views.push_back(readView(child, *viewKind, page.font, report, codePage));
            } else {
                errors_.add(cannotFindClass(child.name()));
            }
        });
    }

    void readBandChildren(const pugi::xml_node& node, Band& band, Page& page, const Report& report,
                          int codePage, int depth)
    {
        if (depth > kMaxDepth)
            return;
        forEachElement(node, [&](const pugi::xml_node& child) {
            if (auto viewKind = lookupClass(kViewClasses, child.name())) {
                band.views.push_back(readView(child, *viewKind, band.font, report, codePage));
            } else if (auto bandKind = lookupClass(kBandClasses, child.name())) {
                // A band never owns bands; keep it in the page, in order.
                readBand(child, *bandKind, page, report, codePage, depth + 1);
            } else {
                errors_.add(cannotFindClass(child.name()));
            }
        });
    }

    // A band is pushed before its children are read, so a nested band follows its parent in
    // page.bands.
    void readBand(const pugi::xml_node& child, BandKind kind, Page& page, const Report& report, int codePage,
                  int depth)
    {
        auto band = std::make_unique<Band>();
        band->kind = kind;
        band->className = child.name();
        int bandCodePage = codePageOf(child, codePage);
        Attributes attributes = decodeAttributes(child, bandCodePage);
        charge(sizeof(Band), attributes);
        readBandProperties(attributes, page.font, *band);
        // The reference stays valid after later pushes, because the vector moves unique_ptrs, not
        // the Band they own.
        Band& added = *band;
        page.bands.push_back(std::move(band));
        readBandChildren(child, added, page, report, bandCodePage, depth);
    }

    // The view's own code page also applies to its Formats and Highlights children.
    std::unique_ptr<View> readView(const pugi::xml_node& node, ViewKind kind, const FontSpec& parentFont,
                                   const Report& report, int inheritedCodePage)
    {
        int codePage = codePageOf(node, inheritedCodePage);
        Attributes attributes = decodeAttributes(node, codePage);
        charge(sizeof(View), attributes);
        auto view = std::make_unique<View>();
        view->kind = kind;
        view->className = node.name();
        const Style* style = nullptr;
        // The style is looked up among the already-read report styles. An unknown or empty name
        // leaves the style null.
        if (const std::string* name = attributeValue(attributes, "Style"); name && !name->empty())
            style = report.findStyle(*name);
        readViewProperties(attributes, parentFont, style, *view);
        forEachElement(node, [&](const pugi::xml_node& child) { readViewChild(child, *view, codePage); });
        return view;
    }

    void readViewChild(const pugi::xml_node& child, View& view, int codePage)
    {
        // Formats and highlights belong only to views with a memo. For any other view these
        // children are skipped without an error.
        Memo* memo = view.memo();
        if (isNamed(child, "Formats")) {
            if (!memo)
                return;
            forEachElement(child, [&](const pugi::xml_node& item) {
                engine::DisplayFormat format;
                Attributes attributes = decodeAttributes(item, codePage);
                charge(sizeof(format), attributes);
                readDisplayFormat(PropertyReader(attributes), format);
                memo->formats.push_back(std::move(format));
            });
        } else if (isNamed(child, "Highlights") || isNamed(child, "TfrxHighlight")) {
            if (!memo)
                return;
            auto addHighlight = [&](const pugi::xml_node& item) {
                Highlight highlight;
                // A highlight starts from the view's font in red. Its attributes then override
                // these defaults.
                highlight.font = view.font;
                highlight.font.color = engine::Color::rgb(255, 0, 0);
                Attributes attributes = decodeAttributes(item, codePageOf(item, codePage));
                charge(sizeof(highlight), attributes);
                readHighlight(PropertyReader(attributes), highlight);
                // A highlight whose condition is blank after trimming is dropped.
                if (!trimView(highlight.condition).empty())
                    memo->highlights.push_back(std::move(highlight));
            };
            // A bare TfrxHighlight element is one highlight, while a Highlights element holds
            // several.
            if (isNamed(child, "TfrxHighlight"))
                addHighlight(child);
            else
                forEachElement(child, addHighlight);
        } else {
            errors_.add(cannotFindClass(child.name()));
        }
    }

    ErrorSink& errors_;
    int fileCodePage_;
    MemoryCharge& model_;
};

// The file's bytes as a UTF-8 XML text: a UTF-16 file (by its byte-order mark) is
// converted, a UTF-8 mark dropped, anything else kept byte for byte.
std::string xmlBytes(std::string_view bytes)
{
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
        return utf16leToUtf8(bytes.substr(2));
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF")
        return utf16beToUtf8(bytes.substr(2));
    // substr on a shorter view just yields fewer bytes, so this test needs no size check.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    return std::string(bytes);
}

// What the parsed document of `text` takes, charged before it is parsed: the text as
// the parser copies it and a node for each element and attribute (pugixml's own node
// records: 64 and 40 bytes), counted by their markup.
std::size_t documentBytes(std::string_view text)
{
    // Estimate of the parsed size. For `<a x="1"/>`, which is 10 bytes with one '<' and one '=',
    // the charge is 10 + 64 + 40 = 114.
    constexpr std::size_t kElementBytes = 64, kAttributeBytes = 40;
    const auto elements = static_cast<std::size_t>(std::count(text.begin(), text.end(), '<'));
    const auto attributes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '='));
    return text.size() + elements * kElementBytes + attributes * kAttributeBytes;
}

// Parses a template; a broken text becomes a load error and whatever was parsed stays.
// The document is charged to `document` (the text made from `bytes` included).
bool parseTemplate(std::string_view bytes, pugi::xml_document& doc, ErrorSink& errors, MemoryCharge& document)
{
    // The raw bytes and the converted text are both held while parsing, so each is charged.
    document.grow(bytes.size());
    std::string text = xmlBytes(bytes);
    document.grow(documentBytes(text));
    pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), pugi::parse_minimal, pugi::encoding_utf8);
    if (!result) {
        errors.add(std::string("Invalid template: ") + result.description() + " at offset " +
                   std::to_string(result.offset));
    }
    // Returns true whenever a root element exists, even after a parse error, so a partly parsed
    // template still loads.
    return bool(doc.document_element());
}

// Templates of real reports are a few megabytes at most, pictures included.
constexpr std::uintmax_t kMaxTemplateBytes = std::uintmax_t{64} << 20;

// Reads a whole template; nullopt when it does not exist, EFOpenError when it cannot be
// read (not a regular file, larger than kMaxTemplateBytes, unreadable).
std::optional<std::string> readFileBytes(const std::string& path)
{
    // The bytes go through u8string so that std::filesystem reads the path as UTF-8. An error
    // while checking counts as not existing, and gives nullopt.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(std::u8string(path.begin(), path.end())), ec))
        return std::nullopt;
    return readWholeFile(path, kMaxTemplateBytes);
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    // For "dir" and "a.fr3" the result is "dir/a.fr3". A folder already ending in '/' or '\' is
    // joined as is.
    if (folder.empty())
        return name;
    char last = folder.back();
    return (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
}

// Reads the document of a template with all its parents merged into it.
bool loadMergedDocument(std::string_view bytes, ErrorSink& errors, const std::string& folder, int depth,
                        pugi::xml_document& doc, MemoryCharge& document)
{
    if (!parseTemplate(bytes, doc, errors, document))
        return false;
    pugi::xml_node root = doc.document_element();
    if (!isInheritedRoot(root))
        return true;
    std::string parentName = parentFileName(root);
    // An empty folder, meaning bytes loaded without one, always fails an inherited template with
    // this error.
    if (parentName.empty() || folder.empty() || depth >= kMaxInheritance) {
        errors.add("Cannot load the parent report \"" + parentName + "\"");
        return false;
    }
    std::optional<std::string> parentBytes = readFileBytes(joinPath(folder, parentName));
    if (!parentBytes) {
        errors.add("Cannot load the parent report \"" + parentName + "\"");
        return false;
    }
    // The parent's byte string is held while it is parsed, on top of the charge parseTemplate
    // makes for it.
    document.grow(parentBytes->size());
    pugi::xml_document parent;
    // The parent is loaded recursively, so it arrives already merged with its own ancestors.
    if (!loadMergedDocument(*parentBytes, errors, folder, depth + 1, parent, document))
        return false;
    // The child's root is merged over the parent tree, and that tree then replaces the child's
    // document as a copy.
    mergeInherited(parent, root, errors);
    doc.reset(parent);
    return true;
}

}  // namespace

Report loadReportFromBytes(std::string_view bytes, ErrorSink& errors, const std::string& folder,
                           MemoryCharge* model)
{
    // When the caller passes no counter, this local charge absorbs the model charges.
    MemoryCharge uncounted;
    MemoryCharge& modelCharge = model ? *model : uncounted;
    // The document goes when the model is read; the model stays charged to its owner.
    MemoryCharge document(modelCharge.budget());
    pugi::xml_document doc;
    if (!loadMergedDocument(bytes, errors, folder, 0, doc, document))
        return Report{};
    pugi::xml_node root = doc.document_element();
    // The root name is compared without case, and anything other than TfrxReport yields an empty
    // report.
    if (!isNamed(root, "TfrxReport")) {
        errors.add(cannotFindClass(root.name()));
        return Report{};
    }
    // The code page is guessed from the original bytes, before any UTF-16 conversion.
    TemplateReader reader(errors, guessFileCodePage(bytes), modelCharge);
    return reader.read(root);
}

Report loadReportFromFile(const std::string& path, ErrorSink& errors, MemoryCharge* model)
{
    std::optional<std::string> bytes = readFileBytes(path);
    // A missing file gives an empty report and no load error.
    if (!bytes)
        return Report{};
    // The folder for parent lookups is the path's parent. A bare file name gives an empty parent,
    // replaced by "." so that inheritance still resolves.
    const std::u8string parent =
        std::filesystem::path(std::u8string(path.begin(), path.end())).parent_path().u8string();
    std::string folder(parent.begin(), parent.end());
    if (folder.empty())
        folder = ".";
    return loadReportFromBytes(*bytes, errors, folder, model);
}

// Category headings are skipped. Only the first matching entry changes, and a new entry keeps the
// name as given.
void setVariable(Report& report, std::string_view name, std::string value)
{
    for (Variable& variable : report.variables) {
        if (!variable.isCategory && equalsIgnoreCase(variable.name, name)) {
            variable.value = std::move(value);
            return;
        }
    }
    report.variables.push_back(Variable{std::string(name), std::move(value), false});
}

}  // namespace pt::engine::model
