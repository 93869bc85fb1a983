// Barcodes in the PDF: drawn whole, the stop pattern and the text included, so that a
// scanner reads the page and the text layer holds the full human-readable line.

#include "engine/export/pdf/pdf_export.h"
#include "engine/format/format_settings.h"
#include "engine/layout/prepare.h"
#include "engine/model/reader.h"
#include "engine/text/font_library.h"
#include "document_settings.h"
#include "pdf_tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include "support/missing_tool.h"

using namespace pt::engine;
using namespace pt::engine::testing;

namespace {

constexpr std::time_t kDate = 1718000000;
constexpr const char* kScanner = "/usr/bin/zbarimg";

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The cheque's code as the designer left it: a box 110 px wide for a symbol of 163.
const char* const kChequeCode = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript">
  <TfrxReportPage Name="Page1" PaperWidth="80" PaperHeight="100" LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5">
    <TfrxReportTitle Name="Title" Height="100" Top="0" Width="264,56711">
      <TfrxBarCodeView Name="BarCode1" Left="20" Top="2,22047" Width="110" Height="64,25201" BarType="bcCode93Extended" Text="KT-2025-000123" Rotation="0" WideBarRatio="2" Zoom="1" Font.Charset="1" Font.Color="0" Font.Height="-12" Font.Name="Arial" Font.Style="0" ColorBar="0"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";

PreparedReport prepareCheque()
{
    ErrorSink errors;
    model::Report report = model::loadReportFromBytes(kChequeCode, errors);
    EXPECT_TRUE(errors.empty()) << errors.lines().front();
    static const FormatSettings settings;
    static FontLibrary fonts;
    layout::PrepareEnvironment env{settings, {}, {}, errors, fonts, DateTime{46000.5}, {}};
    PreparedReport prepared = layout::prepareReport(report, env);
    EXPECT_TRUE(errors.empty()) << errors.lines().front();
    return prepared;
}

TEST(PdfBarcode, NarrowDesignBoxStillGivesAScannableSymbolAndItsWholeText)
{
    for (const char* tool : {"pdftoppm", "pdftotext"})
        if (!haveTool(tool))
            PT_MISSING() << tool << " missing";
    if (!std::filesystem::exists(kScanner))
        PT_MISSING() << "zbarimg missing";

    const PreparedReport prepared = prepareCheque();
    ASSERT_EQ(prepared.pages.size(), 1u);
    const auto pdf = writeFile("narrow_barcode.pdf", exportPdf(prepared, documentSettings(kDate)));

    const auto text = runTool("pdftotext " + quote(pdf) + " -");
    ASSERT_EQ(text.exitCode, 0) << text.output;
    EXPECT_NE(text.output.find("KT-2025-000123"), std::string::npos) << text.output;

    // The page at a printer's resolution, read by a real scanner: it needs the start
    // and stop patterns and every character between them.
    const auto stem = outputPath("narrow_barcode");
    const auto raster = runTool("pdftoppm -r 300 -gray -png -singlefile " + quote(pdf) + " " + quote(stem));
    ASSERT_EQ(raster.exitCode, 0) << raster.output;
    const std::filesystem::path png = stem.string() + ".png";
    const std::filesystem::path decoded = stem.string() + ".txt";
    // Only the decoded data goes to the file; the scanner's chatter stays on the pipe.
    const auto scan =
        runTool("{ " + std::string(kScanner) + " --raw -q " + quote(png) + " > " + quote(decoded) + "; }");
    EXPECT_EQ(scan.exitCode, 0) << "zbarimg found no symbol: " << scan.output;
    std::string data = readText(decoded);
    while (!data.empty() && (data.back() == '\n' || data.back() == '\r'))
        data.pop_back();
    EXPECT_EQ(data, "KT-2025-000123");
}

TEST(PdfBarcode, ContentIsNotClippedToTheItemBox)
{
    if (!haveTool("pdftoppm"))
        PT_MISSING() << "pdftoppm missing";
    // Bars that run past the box's right edge, as a symbol wider than its box does.
    PreparedItem item;
    item.name = "Code";
    item.box = {100, 100, 60, 40};
    BarcodeContent code;
    code.bars = {{100, 100, 10, 40}, {150, 100, 10, 40}, {190, 100, 10, 40}};
    code.data = "overrun";
    item.content = code;
    PreparedReport report;
    report.pages.emplace_back();
    report.pages.back().items.push_back(item);

    const Rendered r =
        renderPage(writeFile("barcode_overrun.pdf", exportPdf(report, documentSettings(kDate))), 1);
    ASSERT_TRUE(r.valid());
    auto dark = [&](int x, int y) { return r.at(x, y).r < 100; };
    EXPECT_TRUE(dark(105, 120)) << "first bar";
    EXPECT_TRUE(dark(155, 120)) << "bar inside the box";
    EXPECT_TRUE(dark(195, 120)) << "bar past the box's right edge";
    EXPECT_FALSE(dark(175, 120)) << "gap";
}

}  // namespace
