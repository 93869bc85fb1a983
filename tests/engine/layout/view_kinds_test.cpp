// Lines, shapes, check boxes, barcodes and pictures become items of their own kind at
// their band's place.

#include "layout_helpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace pt::engine::layout::testing {
namespace {

// Expected positions add the page's 10 mm margins to the views' own offsets.
constexpr double kTop = 10 * kMm;
constexpr double kLeft = 10 * kMm;

// Writes one PNG chunk: a big-endian length of the data, the four-byte type, the data, then a zlib
// CRC-32 over type and data. The type must be exactly four characters.
void appendChunk(std::string& png, const char* type, const std::string& data)
{
    // Emits a 32-bit value most significant byte first, as PNG requires.
    auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(char((v >> shift) & 0xFF));
    };
    be32(std::uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    be32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A solid RGB PNG of the given size.
std::string solidPng(int width, int height)
{
    // Each scanline is one filter byte followed by width RGB triples of the same colour, so a 12
    // by 8 image is 8 × (1 + 36) = 296 bytes.
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x)
            raw += std::string("\x10\x80\xF0", 3);
    }
    // compress needs a buffer at least compressBound bytes long and writes the real packed length
    // back into size.
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    packed.resize(size);
    std::string header;
    // IHDR starts with width and then height, each as four big-endian bytes.
    for (std::uint32_t v : {std::uint32_t(width), std::uint32_t(height)})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(char((v >> shift) & 0xFF));
    // After bit depth and colour type, three zero bytes select the standard compression and filter
    // methods and no interlacing.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    // The fixed eight-byte PNG signature, followed by the IHDR, IDAT and empty IEND chunks in the
    // order readers expect.
    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

TEST(ViewKinds, EachViewBecomesItsOwnItem)
{
    // Row 1 has a checked flag, a barcode text and a 12 by 8 picture; row 2 has an unchecked flag,
    // another code and a null blob.
    auto data = table({{"flag", FieldType::Boolean}, {"code", FieldType::String}, {"img", FieldType::Blob}},
                      {{Variant(true), Variant("ABC123"), Variant(Blob{solidPng(12, 8)})},
                       {Variant(false), Variant("XYZ"), Variant()}});
    Outcome out = prepareFixture("view_kinds.fr3", {{"frxDsReport1", data}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 1u);
    const auto& page = out.report.pages[0];

    // Template order inside the band, band after band.
    std::vector<std::string> names;
    // Each view yields exactly one item, in template order, and the six-item sequence repeats once
    // per data row.
    for (const auto& item : page.items)
        names.push_back(item.name);
    const std::vector<std::string> row{"Rule", "Oval", "Tick", "Code", "Photo", "RightSide"};
    std::vector<std::string> expected = row;
    expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(names, expected);

    const PreparedItem& rule = *itemsNamed(page, "Rule")[0];
    ASSERT_TRUE(rule.is<LineContent>());
    // The line runs horizontally 2 px below the band's top across 100 px, keeping its 2 px pen
    // width.
    EXPECT_EQ(rule.as<LineContent>().from, (Point{kLeft, kTop + 2}));
    EXPECT_EQ(rule.as<LineContent>().to, (Point{kLeft + 100, kTop + 2}));
    EXPECT_DOUBLE_EQ(rule.as<LineContent>().stroke.width, 2);

    const PreparedItem& oval = *itemsNamed(page, "Oval")[0];
    ASSERT_TRUE(oval.is<ShapeContent>());
    EXPECT_EQ(oval.as<ShapeContent>().kind, ShapeKind::Ellipse);
    EXPECT_EQ(oval.as<ShapeContent>().fill, Color::rgb(255, 0, 0));
    EXPECT_EQ(oval.box, (Rect{kLeft + 110, kTop, 40, 30}));

    auto ticks = itemsNamed(page, "Tick");
    ASSERT_TRUE(ticks[0]->is<CheckBoxContent>());
    EXPECT_TRUE(ticks[0]->as<CheckBoxContent>().checked);
    EXPECT_EQ(ticks[0]->as<CheckBoxContent>().checkStyle, CheckStyle::Check);
    EXPECT_FALSE(ticks[1]->as<CheckBoxContent>().checked);

    auto codes = itemsNamed(page, "Code");
    ASSERT_TRUE(codes[0]->is<BarcodeContent>());
    EXPECT_EQ(codes[0]->as<BarcodeContent>().data, "ABC123");
    EXPECT_EQ(codes[1]->as<BarcodeContent>().data, "XYZ");
    ASSERT_FALSE(codes[0]->as<BarcodeContent>().bars.empty());
    // Every bar stays within the view's 200 to 400 px horizontal span and starts no higher than
    // the band's top.
    for (const Rect& bar : codes[0]->as<BarcodeContent>().bars) {
        EXPECT_GE(bar.x, kLeft + 200 - 1e-6);
        EXPECT_LE(bar.right(), kLeft + 400 + 1e-6);
        EXPECT_GE(bar.y, kTop - 1e-6);
    }

    auto photos = itemsNamed(page, "Photo");
    ASSERT_TRUE(photos[0]->is<PictureContent>());
    const auto& picture = photos[0]->as<PictureContent>();
    ASSERT_TRUE(picture.picture);
    EXPECT_EQ(picture.picture->width(), 12);
    EXPECT_EQ(picture.picture->height(), 8);
    // Unstretched: one image pixel per px from the box's corner.
    EXPECT_EQ(picture.placement, (Rect{kLeft + 420, kTop, 12, 8}));
    EXPECT_FALSE(photos[1]->as<PictureContent>().picture);  // a null blob leaves it empty

    auto right = itemsNamed(page, "RightSide");
    EXPECT_NEAR(right[0]->box.x, kLeft + 718.1107 - 50, 1e-3);
    EXPECT_NEAR(right[1]->box.y, kTop + 80 + 60, 1e-6);
}

}  // namespace
}  // namespace pt::engine::layout::testing

namespace pt::engine::layout::testing {
namespace {

TEST(ViewKinds, TransparentPicturesClearTheirTransparentColour)
{
    // An inline report with three picture views fed the same field: one keyed to a given colour,
    // one transparent with the default colour, and one opaque.
    const std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="Data" Height="50" Top="0" Width="718" DataSet="frxDsReport1" DataSetName="frxDsReport1">
      <TfrxPictureView Name="Keyed" Left="0" Top="0" Width="40" Height="40" DataField="img" DataSetName="frxDsReport1" Transparent="True" TransparentColor="15761424"/>
      <TfrxPictureView Name="OtherColour" Left="50" Top="0" Width="40" Height="40" DataField="img" DataSetName="frxDsReport1" Transparent="True"/>
      <TfrxPictureView Name="Opaque" Left="100" Top="0" Width="40" Height="40" DataField="img" DataSetName="frxDsReport1"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)";
    ErrorSink loadErrors;
    const model::Report report = model::loadReportFromBytes(xml, loadErrors);
    ASSERT_TRUE(loadErrors.empty());
    // A 4 by 2 image in one colour, so the first pixel's alpha shows whether that colour was made
    // transparent.
    auto data = table({{"img", FieldType::Blob}}, {{Variant(Blob{solidPng(4, 2)})}});
    const Outcome out = prepareReportFrom(report, {{"frxDsReport1", data}});
    const PreparedPage& page = out.report.pages.at(0);
    // Returns the alpha byte of the first pixel (byte 3 of the RGBA data), or -1 when the picture
    // or its pixels are missing, so a missing image also fails the comparison.
    auto alphaOf = [&](const char* name) {
        const auto& picture = itemsNamed(page, name).at(0)->as<PictureContent>().picture;
        EXPECT_TRUE(picture);
        const auto pixels = picture ? picture->pixels() : nullptr;
        return pixels ? int(pixels->rgba.at(3)) : -1;
    };
    EXPECT_EQ(alphaOf("Keyed"), 0) << "the picture's one colour (#1080F0) is the transparent one";
    EXPECT_EQ(alphaOf("OtherColour"), 255) << "white is the default transparent colour";
    EXPECT_EQ(alphaOf("Opaque"), 255);
}

TEST(ViewKinds, PageBackgroundPictureComesFirstAndCoversThePaper)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("child.fr3"), loadErrors);
    // Giving the page a background picture adds an item named after the page ahead of all band
    // output.
    report.findPage("Page1")->backPicture.bytes = solidPng(4, 4);
    Outcome out = prepareReportFrom(report, {});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 1u);
    const auto& items = out.report.pages[0].items;
    ASSERT_FALSE(items.empty());
    ASSERT_TRUE(items[0].is<PictureContent>());
    EXPECT_EQ(items[0].name, "Page1");
    // The background ignores the 10 mm margins and covers the whole 210 by 297 mm paper from the
    // origin.
    EXPECT_EQ(items[0].as<PictureContent>().placement, (Rect{0, 0, 210 * kMm, 297 * kMm}));
    EXPECT_EQ(textOf(items[1]), "Row 1");
}

}  // namespace
}  // namespace pt::engine::layout::testing
