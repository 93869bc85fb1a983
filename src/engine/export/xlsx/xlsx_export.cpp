/*
 * Assembles the workbook package around a SheetBuilder. addPage hands each page to the builder.
 * finish() has the builder complete its grid, then takes its deflated sheets, drawings, images,
 * styles and shared strings and adds them, with the fixed package parts, to a ZipPackage whose
 * archive bytes it returns. The helpers that build part names, content-type overrides and
 * relationship ids must agree: sheet n is worksheets/sheetN.xml with workbook relationship rIdN,
 * its drawing is drawingN.xml, and image k is media/imageK.png.
 */
#include "engine/export/xlsx/xlsx_export.h"

#include "base/markup.h"
#include "engine/export/xlsx/sheet_builder.h"
#include "engine/export/xlsx/zip_package.h"

namespace pt::engine {

namespace {

// Fixed head of [Content_Types].xml: defaults by extension give every .rels, .xml and .png part a
// type, and overrides cover the single-instance parts; contentTypes() appends the per-sheet
// overrides and closes the element.
constexpr const char* kContentTypesHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"png\" ContentType=\"image/png\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "<Override PartName=\"/xl/sharedStrings.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
    "<Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>";

constexpr const char* kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
    "Target=\"docProps/app.xml\"/>"
    "</Relationships>";

std::string extendedProperties(const std::string& application)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">";
    // An empty name leaves the Application element out, giving an empty Properties element.
    if (!application.empty())
        xml += "<Application>" + escapeXml(application) + "</Application>";
    return xml + "</Properties>";
}

// One worksheet override per drawings entry, numbered from 1, plus a drawing override only where
// that entry has markup. With two entries, only the second with markup, this gives sheet1, sheet2
// and drawing2, the same names finish() adds.
std::string contentTypes(const std::vector<xlsx::SheetDrawings::Part>& drawings)
{
    std::string xml = kContentTypesHead;
    for (std::size_t n = 1; n <= drawings.size(); ++n) {
        xml += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(n) +
               ".xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        if (!drawings[n - 1].xml.empty())
            xml += "<Override PartName=\"/xl/drawings/drawing" + std::to_string(n) +
                   ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>";
    }
    return xml + "</Types>";
}

// Ids run rId1, rId2, ... in list order; each type is appended to the officeDocument relationships
// namespace.
std::string relationships(const std::vector<std::pair<std::string, std::string>>& typeAndTarget)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t n = 0; n < typeAndTarget.size(); ++n)
        xml += "<Relationship Id=\"rId" + std::to_string(n + 1) +
               "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
               typeAndTarget[n].first + "\" Target=\"" + typeAndTarget[n].second + "\"/>";
    return xml + "</Relationships>";
}

// The sheets are "Report", "Report (2)", ...: relationships rId1.. rIdN, then the
// styles and the shared strings.
std::string workbook(std::size_t sheets)
{
    // With three sheets this gives the names Report, Report (2) and Report (3), each with sheetId
    // and r:id equal to its number.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView/></bookViews><sheets>";
    for (std::size_t n = 1; n <= sheets; ++n) {
        const std::string number = std::to_string(n);
        xml += "<sheet name=\"Report" + (n == 1 ? std::string() : " (" + number + ")") + "\" sheetId=\"" +
               number + "\" r:id=\"rId" + number + "\"/>";
    }
    return xml + "</sheets></workbook>";
}

// Must give the ids that workbook() refers to: sheet n is rIdn, styles is sheets+1 and shared
// strings is sheets+2. With two sheets, styles is rId3 and sharedStrings is rId4.
std::string workbookRelationships(std::size_t sheets)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    auto relationship = [&](std::size_t id, const char* type, const std::string& target) {
        xml += "<Relationship Id=\"rId" + std::to_string(id) +
               "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
               "\" Target=\"" + target + "\"/>";
    };
    for (std::size_t n = 1; n <= sheets; ++n)
        relationship(n, "worksheet", "worksheets/sheet" + std::to_string(n) + ".xml");
    relationship(sheets + 1, "styles", "styles.xml");
    relationship(sheets + 2, "sharedStrings", "sharedStrings.xml");
    return xml + "</Relationships>";
}

}  // namespace

XlsxWriter::XlsxWriter(std::string application, std::size_t rowsPerSheet)
    : application_(std::move(application)),
      sheet_(std::make_unique<xlsx::SheetBuilder>(256 * 1024, rowsPerSheet))
{
}

XlsxWriter::~XlsxWriter() = default;

void XlsxWriter::addPage(const PreparedPage& page) { sheet_->addPage(page); }

// The builder must finish before its sheets are taken. drawings refers into the builder, so it is
// used only before sheet_.reset(). By then every part has been copied or moved into the package,
// so the builder's memory can go before the archive is built. The writer is single use: nothing
// may be called after finish().
ByteBlocks XlsxWriter::finish()
{
    sheet_->finish();
    std::vector<xlsx::DeflatedPart> sheets = sheet_->takeSheets();
    const auto& drawings = sheet_->drawingParts();
    xlsx::ZipPackage package;
    package.add("[Content_Types].xml", contentTypes(drawings));
    package.add("_rels/.rels", kRootRels);
    package.add("docProps/app.xml", extendedProperties(application_));
    package.add("xl/workbook.xml", workbook(sheets.size()));
    package.add("xl/_rels/workbook.xml.rels", workbookRelationships(sheets.size()));
    // Sheets go in as deflated parts, so the package stores their compressed bytes as they are.
    for (std::size_t n = 0; n < sheets.size(); ++n)
        package.add("xl/worksheets/sheet" + std::to_string(n + 1) + ".xml", std::move(sheets[n]));
    for (std::size_t n = 0; n < drawings.size(); ++n) {
        // A sheet without drawing markup gets neither a .rels file nor a drawing part, matching
        // the entries contentTypes() skips.
        if (drawings[n].xml.empty())
            continue;
        const std::string number = std::to_string(n + 1);
        package.add("xl/worksheets/_rels/sheet" + number + ".xml.rels",
                    relationships({{"drawing", "../drawings/drawing" + number + ".xml"}}));
        package.add("xl/drawings/drawing" + number + ".xml", drawings[n].xml);
        // Each image the drawing uses becomes rId1, rId2, ... in the order of `used`; index i
        // names media/image(i+1).png, the file added for drawingImages()[i] below.
        std::vector<std::pair<std::string, std::string>> images;
        for (const std::size_t image : drawings[n].used)
            images.emplace_back("image", "../media/image" + std::to_string(image + 1) + ".png");
        package.add("xl/drawings/_rels/drawing" + number + ".xml.rels", relationships(images));
    }
    for (std::size_t n = 0; n < sheet_->drawingImages().size(); ++n)
        package.add("xl/media/image" + std::to_string(n + 1) + ".png", sheet_->drawingImages()[n]);
    package.add("xl/styles.xml", sheet_->stylesXml());
    package.add("xl/sharedStrings.xml", sheet_->takeSharedStrings());
    sheet_.reset();
    return ByteBlocks(package.bytes());
}

std::string exportXlsx(const PreparedReport& report, const std::string& application, std::size_t rowsPerSheet)
{
    XlsxWriter writer(application, rowsPerSheet);
    // Pages go in report order; the returned blocks are joined into one string.
    for (const auto& page : report.pages)
        writer.addPage(page);
    return writer.finish().joined();
}

}  // namespace pt::engine
