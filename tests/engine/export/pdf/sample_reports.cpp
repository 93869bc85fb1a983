/*
 * Builds sample prepared reports for the PDF tests: a budget listing of 40 rows per page with an
 * optional draft watermark, plus a one-colour JPEG encoded in memory with libjpeg. All text goes
 * through textItem and shapeRun from report_builder, so it is shaped the same way as other
 * hand-built items. Paper sizes and margins on a page are in mm and are converted to px with
 * kPxPerMm.
 */
#include "sample_reports.h"

#include "report_builder.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>

namespace pt::engine::testing {

PreparedItem watermarkItem(const PreparedPage& page, int pageNumber)
{
    auto face = findFace("Liberation Sans");
    // The printable area in px: paper size less both margins. budgetReport passes a
    // default-constructed page, so the page defaults decide these values.
    double w = (page.paperWidth - page.rightMargin - page.leftMargin) * kPxPerMm;
    double h = (page.paperHeight - page.topMargin - page.bottomMargin) * kPxPerMm;
    // The box starts 200 px above the top margin.
    Rect box{page.leftMargin * kPxPerMm, page.topMargin * kPxPerMm - 200, w, h};
    Color grey = Color::rgb(240, 240, 240);
    PreparedItem item;
    item.name = "wtrMark" + std::to_string(pageNumber);
    item.watermark = true;
    item.box = box;
    TextContent text;
    text.text = "Draft";
    text.font.size = 128;
    text.font.color = grey;
    text.hAlign = HAlign::Center;
    text.vAlign = VAlign::Center;
    text.rotation = 45;
    // Shaped at the origin only to measure the word: the last glyph's x plus its advance.
    GlyphRun probe = shapeRun("Draft", face, 128, 0, 0, grey);
    double width = probe.glyphs.back().x + probe.glyphs.back().advance;
    double asc = ascent(*face, 128);
    // The baseline sits half an ascender below the box centre, raised 10 px, which places the
    // glyphs near the middle.
    double baseline = box.y + box.h / 2 + asc / 2 - 10;
    TextLine line;
    line.text = "Draft";
    // Centred horizontally in the box.
    line.left = box.x + (box.w - width) / 2;
    line.baseline = baseline;
    line.width = width;
    line.runs.push_back(shapeRun("Draft", face, 128, line.left, baseline, grey));
    text.lines.push_back(std::move(line));
    item.content = std::move(text);
    return item;
}

PreparedReport budgetReport(int pages, bool draft)
{
    auto regular = findFace("Liberation Sans");
    auto bold = findFace("Liberation Sans", true);
    PreparedReport report;
    Stroke thin{1, Color::rgb(0, 0, 0), LineStyle::Solid};
    // row keeps counting across pages, so page 2 starts at number 41.
    int row = 0;
    for (int p = 0; p < pages; ++p) {
        PreparedPage page;
        // The watermark goes in first, ahead of every text item on the page.
        if (draft)
            page.items.push_back(watermarkItem(page, p + 1));
        page.items.push_back(
            textItem("Title", {38, 38, 718, 30}, "Laporan Realisasi Anggaran Tahun 2024", bold, 14));
        auto head = textItem("Head", {38, 80, 718, 22},
                             "No   Uraian Kegiatan                      Jumlah (Rp.)", bold, 10);
        head.fill = Color::rgb(220, 220, 220);
        head.frame.bottom = true;
        head.frame.bottomLine = thin;
        page.items.push_back(std::move(head));
        // 40 rows 22 px apart from y 106. The last row starts at 106 + 39*22 = 964 and ends at
        // 984, above the footer at 1000.
        for (int r = 0; r < 40; ++r, ++row) {
            double y = 106 + r * 22;
            std::string no = std::to_string(row + 1);
            page.items.push_back(textItem("No" + no, {38, y, 40, 20}, no + ".", regular, 9));
            page.items.push_back(textItem(
                "Uraian" + no, {80, y, 480, 20},
                "Belanja barang dan jasa kegiatan nomor " + no + " (pengadaan alat tulis)", regular, 9));
            auto amount = textItem("Jumlah" + no, {560, y, 196, 20},
                                   "Rp. " + std::to_string(1000 + row * 37) + ".500,00", regular, 9);
            amount.frame.bottom = true;
            amount.frame.bottomLine = Stroke{0.5, Color::rgb(128, 128, 128), LineStyle::Dot};
            page.items.push_back(std::move(amount));
        }
        page.items.push_back(textItem("Footer", {38, 1000, 718, 20},
                                      "Halaman " + std::to_string(p + 1) + " dari " + std::to_string(pages),
                                      regular, 9));
        report.pages.push_back(std::move(page));
    }
    return report;
}

std::string solidJpeg(int width, int height, Color color)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer and sets size as it writes; the bytes are copied out and then
    // released with free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // One RGB row of the colour, written height times.
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = color.r;
        row[x * 3 + 1] = color.g;
        row[x * 3 + 2] = color.b;
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

}  // namespace pt::engine::testing
