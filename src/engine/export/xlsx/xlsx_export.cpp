#include "engine/export/xlsx/xlsx_export.h"

#include "base/markup.h"
#include "engine/export/xlsx/sheet_builder.h"
#include "engine/export/xlsx/zip_package.h"

namespace pt::engine {

namespace {

constexpr const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "<Override PartName=\"/xl/sharedStrings.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
    "<Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
    "</Types>";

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
    if (!application.empty())
        xml += "<Application>" + escapeXml(application) + "</Application>";
    return xml + "</Properties>";
}

constexpr const char* kWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<bookViews><workbookView/></bookViews>"
    "<sheets><sheet name=\"Report\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

constexpr const char* kWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "</Relationships>";

}  // namespace

XlsxWriter::XlsxWriter(std::string application)
    : application_(std::move(application)), sheet_(std::make_unique<xlsx::SheetBuilder>())
{
}

XlsxWriter::~XlsxWriter() = default;

void XlsxWriter::addPage(const PreparedPage& page) { sheet_->addPage(page); }

ByteBlocks XlsxWriter::finish()
{
    sheet_->finish();
    xlsx::ZipPackage package;
    package.add("[Content_Types].xml", kContentTypes);
    package.add("_rels/.rels", kRootRels);
    package.add("docProps/app.xml", extendedProperties(application_));
    package.add("xl/workbook.xml", kWorkbook);
    package.add("xl/_rels/workbook.xml.rels", kWorkbookRels);
    package.add("xl/worksheets/sheet1.xml", sheet_->takeSheet());
    package.add("xl/styles.xml", sheet_->stylesXml());
    package.add("xl/sharedStrings.xml", sheet_->takeSharedStrings());
    sheet_.reset();
    return ByteBlocks(package.bytes());
}

std::string exportXlsx(const PreparedReport& report, const std::string& application)
{
    XlsxWriter writer(application);
    for (const auto& page : report.pages)
        writer.addPage(page);
    return writer.finish().joined();
}

}  // namespace pt::engine
