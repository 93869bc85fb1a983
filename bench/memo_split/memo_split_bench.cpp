// Preparing one stretched memo that runs across many pages: pages and seconds for a memo
// of N KiB of wrapped text, on a page whose footer prints on every page:
//   build/release/bench/bench_memo_split --kib 8,128,1024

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
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace pt::engine;

// A4, a title, the memo in a data band that may split, a page footer.
constexpr const char* kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript">
  <Datasets>
    <item DataSet="frxDsReport1" DataSetName="frxDsReport1"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="30" Top="10" Width="718,1107">
      <TfrxMemoView Name="Title" Left="0" Top="0" Width="400" Height="20" Text="Catatan"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="20" Top="60" Width="718,1107" DataSet="frxDsReport1" DataSetName="frxDsReport1" Stretched="True" AllowSplit="True">
      <TfrxMemoView Name="Body" Left="40" Top="0" Width="678,1107" Height="20" Frame.Typ="15" StretchMode="smActualHeight" Text="[frxDsReport1.&#34;isi&#34;]"/>
      <TfrxMemoView Name="Number" Left="0" Top="0" Width="40" Height="20" Frame.Typ="15" StretchMode="smMaxHeight" Text="1"/>
    </TfrxMasterData>
    <TfrxPageFooter Name="PageFooter1" Height="20" Top="120" Width="718,1107">
      <TfrxMemoView Name="Footer" Left="0" Top="0" Width="400" Height="20" Text="Halaman [Page#]"/>
    </TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>
)";

// Paragraphs of numbered sentences, `bytes` long.
std::string memoText(std::size_t bytes)
{
    // Word choice cycles by (sentence * 7 + w * 3) % 10. Sentence 1 starts with index 7,
    // "pengadaan", followed by index 0, "anggaran".
    static const char* const words[] = {"anggaran", "belanja", "kegiatan",  "pendidikan", "daerah",
                                        "program",  "dinas",   "pengadaan", "barang",     "jasa"};
    std::string text;
    text.reserve(bytes + 64);
    std::size_t sentence = 0;
    // Appends whole sentences until the text reaches at least `bytes`. The resize then cuts the
    // last sentence to the exact length, so a size of 0 gives an empty memo.
    while (text.size() < bytes) {
        ++sentence;
        text += "Kalimat " + std::to_string(sentence);
        for (std::size_t w = 0; w < 8; ++w)
            text += std::string(" ") + words[(sentence * 7 + w * 3) % 10];
        // Every sixth sentence ends with a line break, which divides the memo into paragraphs.
        text += (sentence % 6 == 0) ? ".\n" : ". ";
    }
    text.resize(bytes);
    return text;
}

// Splits a comma-separated list such as "8,128,1024". An item that is not a number becomes 0 KiB.
std::vector<std::size_t> sizesFrom(const char* list)
{
    std::vector<std::size_t> sizes;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        sizes.push_back(std::strtoull(item.c_str(), nullptr, 10));
    return sizes;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::size_t> sizes{8, 128, 1024};
    // A --kib list replaces the default sizes entirely rather than adding to them.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--kib") == 0)
            sizes = sizesFrom(argv[i + 1]);

    const auto path = std::filesystem::temp_directory_path() / "bench_memo_split.fr3";
    // The template is written to a temporary file because the loader reads from a path. The file
    // is removed right after loading, and the loaded model is kept for every size.
    std::ofstream(path) << kTemplate;
    ErrorSink loadErrors;
    const model::Report report = model::loadReportFromFile(path.string(), loadErrors);
    std::filesystem::remove(path);
    FontLibrary fonts;
    const FormatSettings settings;

    int status = 0;
    for (const std::size_t kib : sizes) {
        // One row with one field, "isi", holding the whole memo. This is the field the template's
        // Body memo prints, so the entire text lands in a single band.
        const auto data = std::make_shared<MemoryDataset>(
            std::vector<FieldInfo>{{"isi", FieldType::String}},
            std::vector<std::vector<Variant>>{{Variant(memoText(kib * 1024))}});
        ErrorSink errors;
        layout::PrepareEnvironment env{
            settings, {{"frxDsReport1", data.get()}}, {}, errors, fonts, DateTime{46000.5}, {}};
        bool ended = false;
        // ended is set only when preparation reaches its end. A run cut short is printed as
        // "stopped" and fails the exit status.
        env.onEndDoc = [&] { ended = true; };
        // Counts pages and keeps none of them, so memory measures the layout alone and not the
        // prepared pages.
        struct CountingSink final : PageSink {
            void addPage(const PreparedPage&) override { ++pages; }
            std::size_t pages = 0;
        } prepared;

        const auto start = std::chrono::steady_clock::now();
        layout::prepareReport(report, env, prepared);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("memo %zu KiB: %zu pages in %.2f s, %s\n", kib, prepared.pages, seconds,
                    ended ? "complete" : "stopped");
        // Flushed after each size, so the results for smaller memos appear even while a larger one
        // is still preparing.
        std::fflush(stdout);
        for (const auto& line : errors.lines())
            std::printf("error: %s\n", line.c_str());
        // Any size that stops early or logs an error sets the status to 1. The remaining sizes
        // still run.
        if (!ended || !errors.empty())
            status = 1;
    }
    return status;
}
