// Preparing a long budget listing: time and pages for a generated data set of N rows,
// with the default step budget. A real report of a million rows must prepare whole:
//   /usr/bin/time -v build/release/bench/bench_prepare --rows 1000000
// --logo FILE puts that PNG in the page header, as a letterhead logo on every page:
//   build/release/bench/bench_prepare --rows 100000 --logo logo.png

#include "engine/core/dataset.h"
#include "engine/core/error_sink.h"
#include "engine/format/format_settings.h"
#include "engine/layout/prepare.h"
#include "engine/model/reader.h"
#include "engine/text/font_library.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pt::engine;

// Code, account name, budget and realised amount a row, a page header with column
// titles, page numbers "of N" (two passes) and a grand total.
constexpr const char* kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <Datasets>
    <item DataSet="frxDsReport1" DataSetName="frxDsReport1"/>
  </Datasets>
  <TfrxDataPage Name="Data" Height="1000" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxPageHeader Name="PageHeader1" Height="40" Left="0" Top="20" Width="718,1107">
      @LOGO@
      <TfrxMemoView Name="HeaderCode" Left="0" Top="0" Width="80" Height="20" Text="Kode"/>
      <TfrxMemoView Name="HeaderName" Left="90" Top="0" Width="300" Height="20" Text="Uraian"/>
      <TfrxMemoView Name="HeaderBudget" Left="400" Top="0" Width="150" Height="20" Text="Anggaran"/>
      <TfrxMemoView Name="HeaderReal" Left="560" Top="0" Width="150" Height="20" Text="Realisasi"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="100" Width="718,1107" DataSet="frxDsReport1" DataSetName="frxDsReport1" RowCount="0">
      <TfrxMemoView Name="Code" Left="0" Top="0" Width="80" Height="18" Text="[frxDsReport1.&#34;kode&#34;]"/>
      <TfrxMemoView Name="Name" Left="90" Top="0" Width="300" Height="18" Text="[frxDsReport1.&#34;uraian&#34;]"/>
      <TfrxMemoView Name="Budget" Left="400" Top="0" Width="150" Height="18" HAlign="haRight" DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Text="[frxDsReport1.&#34;anggaran&#34;]"/>
      <TfrxMemoView Name="Real" Left="560" Top="0" Width="150" Height="18" HAlign="haRight" DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Text="[frxDsReport1.&#34;realisasi&#34;]"/>
    </TfrxMasterData>
    <TfrxReportSummary Name="ReportSummary1" Height="30" Left="0" Top="160" Width="718,1107">
      <TfrxMemoView Name="Total" Left="400" Top="0" Width="150" Height="18" HAlign="haRight" DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Text="[SUM(&#60;frxDsReport1.&#34;anggaran&#34;&#62;,MasterData1)]"/>
    </TfrxReportSummary>
    <TfrxPageFooter Name="PageFooter1" Height="20" Left="0" Top="200" Width="718,1107">
      <TfrxMemoView Name="FooterText" Left="0" Top="0" Width="300" Height="20" Text="Halaman [Page#] dari [TotalPages#]"/>
    </TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>
)";

// A picture view holding `png` the way a template stores it: a property stream with one
// binary "Data" value, the graphic class name before the image, written as hex.
std::string logoView(const std::string& png)
{
    // Each name is preceded by its length byte: 9 for "TPngImage" here and 4 for "Data" below. The
    // PNG bytes follow the class name unchanged.
    std::string data = std::string(1, char(9)) + "TPngImage" + png;
    std::string stream = std::string(1, char(4)) + "Data" + char(10);
    // The value's length goes in as four bytes, low byte first. A 0x012345-byte value is written
    // as 45 23 01 00.
    for (int shift = 0; shift < 32; shift += 8)
        stream += char((data.size() >> shift) & 0xFF);
    stream += data;
    stream += char(0);
    std::string hex;
    hex.reserve(stream.size() * 2);
    // Two uppercase hex digits per byte, high nibble first, so byte 0x4F becomes "4F".
    for (unsigned char c : stream) {
        hex += "0123456789ABCDEF"[c >> 4];
        hex += "0123456789ABCDEF"[c & 15];
    }
    return R"(<TfrxPictureView Name="Logo" Left="600" Top="0" Width="110" Height="38" Stretched="True" Picture.PropData=")" +
           hex + R"("/>)";
}

// Row i holds a code, a text and two amounts that repeat every 1000 and every 700 rows. For i =
// 1001: "5.2.31.1001", anggaran 1250.5 and realisasi 301 * 990.25 = 298065.25.
std::shared_ptr<MemoryDataset> listing(std::size_t rows)
{
    std::vector<std::vector<Variant>> data;
    // Reserving space avoids regrowing a vector that may hold a million rows.
    data.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i)
        data.push_back({Variant("5.2." + std::to_string(i % 97) + "." + std::to_string(i)),
                        Variant("Belanja barang dan jasa kegiatan " + std::to_string(i)),
                        Variant(double(i % 1000) * 1250.5), Variant(double(i % 700) * 990.25)});
    return std::make_shared<MemoryDataset>(std::vector<FieldInfo>{{"kode", FieldType::String},
                                                                  {"uraian", FieldType::String},
                                                                  {"anggaran", FieldType::Float},
                                                                  {"realisasi", FieldType::Float}},
                                           std::move(data));
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t rows = 100000;
    std::string logo;
    // Options take the following argument as their value. A non-numeric --rows value gives 0 rows,
    // and --logo reads the named file whole as bytes.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0)
            rows = std::strtoull(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--logo") == 0) {
            std::ifstream file(argv[i + 1], std::ios::binary);
            logo = logoView(std::string(std::istreambuf_iterator<char>(file), {}));
        }
    }
    std::string templateText = kTemplate;
    // The marker is always replaced, with an empty string when no --logo is given; 6 is the length
    // of "@LOGO@". The template must contain the marker for find to succeed.
    templateText.replace(templateText.find("@LOGO@"), 6, logo);

    const auto path = std::filesystem::temp_directory_path() / "bench_prepare_listing.fr3";
    // Written to a temporary file because the loader reads from a path. The file is removed as
    // soon as the model is loaded.
    std::ofstream(path) << templateText;
    ErrorSink errors;
    const model::Report report = model::loadReportFromFile(path.string(), errors);
    std::filesystem::remove(path);

    const auto data = listing(rows);
    FontLibrary fonts;
    const FormatSettings settings;
    // The data set is registered under the name the template's MasterData band and memos use.
    layout::PrepareEnvironment env{
        settings, {{"frxDsReport1", data.get()}}, {}, errors, fonts, DateTime{46000.5}, {}};
    bool ended = false;
    // ended turns true only when preparation reaches the end of the document, for the two-pass "of
    // N" page numbers included.
    env.onEndDoc = [&] { ended = true; };
    // Pages are counted and dropped, as an exporter fed page by page would.
    struct CountingSink final : PageSink {
        void addPage(const PreparedPage&) override { ++pages; }
        std::size_t pages = 0;
    } prepared;

    const auto start = std::chrono::steady_clock::now();
    layout::prepareReport(report, env, prepared);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The rows per second figure is the total rows divided by the whole prepare time, including
    // both passes.
    std::printf("rows %zu: %zu pages in %.1f s (%.0f rows/s), %s\n", rows, prepared.pages, seconds,
                double(rows) / seconds, ended ? "complete" : "stopped");
    for (const auto& line : errors.lines())
        std::printf("error: %s\n", line.c_str());
    // Exits with 0 only when preparation completed and neither loading nor preparing logged an
    // error.
    return ended && errors.empty() ? 0 : 1;
}
