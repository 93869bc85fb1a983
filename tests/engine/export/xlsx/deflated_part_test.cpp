// The workbook's large parts are deflated piece by piece and handed to libzip as
// compressed entries: the text read back must be the text written, however it was cut.

#include "engine/export/xlsx/deflated_part.h"
#include "engine/export/xlsx/sheet_builder.h"
#include "engine/export/xlsx/sheet_items.h"
#include "engine/export/xlsx/zip_package.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace pt::engine::xlsx {
namespace {

using sheet_items::numberItem;
using sheet_items::textItem;

// Inflates a raw deflate stream, the form a zip entry stores; the negative window bits mean no
// zlib or gzip header is expected. It throws unless the stream reaches its end, so an unfinished
// or cut part fails the test instead of reading back short.
std::string inflateRaw(const std::string& compressed)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        throw std::runtime_error("inflateInit2");
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = uInt(compressed.size());
    int result = Z_OK;
    char buffer[4096];
    // Each pass gives inflate a fresh 4096-byte window and keeps what it wrote. The loop leaves on
    // Z_STREAM_END or on any other result, and only Z_STREAM_END counts as success below.
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        // The bytes written this pass are the window less what is left, e.g. 4096 - 96 = 4000.
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    if (result != Z_STREAM_END)
        throw std::runtime_error("inflate did not reach the stream's end");
    return out;
}

// The CRC-32 of the whole text, starting from crc32's own initial value: the checksum a zip entry
// records, compared with DeflatedPart::crc and the libzip stat.
std::uint32_t crcOf(const std::string& text)
{
    return std::uint32_t(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

// Appends the text in slices of pieceSize bytes, the last one possibly shorter, then finishes the
// part. Ten bytes in pieces of 3 go in as 3, 3, 3 and 1. An empty text appends nothing and is only
// finished. A pieceSize of 0 would never advance.
DeflatedPart deflatedInPieces(const std::string& text, std::size_t pieceSize)
{
    DeflatedPart part;
    for (std::size_t at = 0; at < text.size(); at += pieceSize)
        part.append(std::string_view(text).substr(at, pieceSize));
    part.finish();
    return part;
}

// Bytes deflate cannot shrink: the compressed buffer must grow past its first step.
std::string noise(std::size_t size)
{
    // The fixed seed gives the same bytes on every call, so both noise cases hold the same text.
    std::mt19937 random(7);
    std::string out(size, '\0');
    // Keeps the low 8 bits of each draw, one byte per character.
    for (char& c : out)
        c = char(random() & 0xFF);
    return out;
}

std::string repeated(const std::string& unit, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

TEST(DeflatedPart, InflatesToTheTextWrittenWhereverThePiecesAreCut)
{
    // "Rp" text with two-, three- and four-byte characters and markup escapes: pieces of
    // 1, 2, 3 and 5 bytes cut inside characters and inside "&amp;".
    const std::string mixed =
        repeated("<t>Belanja &amp; Jasa \xC3\xBC \xE2\x82\xAC \xF0\x9D\x84\x9E &lt;Rp&gt;</t>", 40);
    struct Case {
        const char* what;
        std::string text;
        std::size_t pieceSize;
    };
    // Cases run from empty and one-byte input, through cuts at every offset of the multi-byte text
    // (pieces of 1, 2, 3 and 5 bytes), to inputs of hundreds of kilobytes cut in large pieces or
    // not at all.
    const Case cases[] = {
        {"empty", "", 1},
        {"one byte", "x", 1},
        {"multi-byte text byte by byte", mixed, 1},
        {"multi-byte text in pieces of 2", mixed, 2},
        {"multi-byte text in pieces of 3", mixed, 3},
        {"multi-byte text in pieces of 5", mixed, 5},
        {"multi-byte text whole", mixed, mixed.size()},
        {"noise larger than the output step", noise(300 * 1024), 4096},
        {"noise whole", noise(300 * 1024), 300 * 1024},
        {"rows of a large sheet", repeated("<row r=\"1\" ht=\"15\"><c r=\"A1\" s=\"3\"/></row>", 200000),
         65536},
    };
    // Every case must report finished and give back the input's size, its CRC and, once inflated,
    // its exact bytes; c.what names the case in each failure.
    for (const Case& c : cases) {
        const DeflatedPart part = deflatedInPieces(c.text, c.pieceSize);
        EXPECT_TRUE(part.finished()) << c.what;
        EXPECT_EQ(part.size(), c.text.size()) << c.what;
        EXPECT_EQ(part.crc(), crcOf(c.text)) << c.what;
        EXPECT_TRUE(inflateRaw(part.compressed()) == c.text) << c.what;
    }
}

// finish closes the part: an append after it must throw.
TEST(DeflatedPart, NothingIsAppendedAfterTheEnd)
{
    DeflatedPart part;
    part.append("abc");
    part.finish();
    EXPECT_ANY_THROW(part.append("d"));
}

// Opens the source, reads it to its end in reads of readSize bytes, then closes it. A negative
// read ends the loop early and fails the check that the last read returned 0.
std::string readSource(zip_source_t* source, std::size_t readSize)
{
    EXPECT_EQ(zip_source_open(source), 0);
    std::string out;
    std::vector<char> buffer(readSize);
    zip_int64_t n = 0;
    while ((n = zip_source_read(source, buffer.data(), buffer.size())) > 0)
        out.append(buffer.data(), std::size_t(n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(zip_source_close(source), 0);
    return out;
}

TEST(DeflatedPartSource, GivesTheCompressedBytesEveryTimeItIsOpened)
{
    const std::string text = repeated("Belanja \xE2\x82\xAC & <Jasa>\n", 5000) + noise(100000);
    const DeflatedPart part = deflatedInPieces(text, 1000);
    zip_error_t error;
    zip_error_init(&error);
    // The source hands libzip the part's bytes as an entry that is already deflated.
    zip_source_t* source = deflatedPartSource(part, &error);
    ASSERT_NE(source, nullptr);

    // The stat must carry the part's sizes, method and CRC, so the entry's headers can be filled
    // from the part alone.
    zip_stat_t stat;
    ASSERT_EQ(zip_source_stat(source, &stat), 0);
    EXPECT_EQ(stat.size, text.size());
    EXPECT_EQ(stat.comp_size, part.compressed().size());
    EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
    EXPECT_EQ(stat.crc, crcOf(text));
    // read twice, in reads of different sizes, as libzip may
    EXPECT_TRUE(readSource(source, 777) == part.compressed());
    EXPECT_TRUE(readSource(source, 1 << 16) == part.compressed());
    EXPECT_EQ(zip_source_seek(source, 0, SEEK_SET), -1);  // it does not seek
    zip_source_free(source);
    zip_error_fini(&error);
}

// deflatedPartSource itself must throw for an unfinished part; zip_source_free only wraps the
// call.
TEST(DeflatedPartSource, AnUnfinishedPartIsRefused)
{
    DeflatedPart part;
    part.append("abc");
    EXPECT_ANY_THROW(zip_source_free(deflatedPartSource(part, nullptr)));
}

// Every entry of an archive held in `bytes`, read back with libzip.
std::vector<std::pair<std::string, std::string>> entries(const std::string& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The buffer source is created with freep 0, so the bytes stay owned by the caller's string.
    // ZIP_CHECKCONS asks libzip to check the archive's consistency when it opens it.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &error) : nullptr;
    std::vector<std::pair<std::string, std::string>> out;
    // When the archive does not open, the source is freed here, the failure is recorded, and an
    // empty list is returned.
    if (!archive) {
        zip_source_free(source);
        ADD_FAILURE() << "archive does not open: " << zip_error_strerror(&error);
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        // The content is sized from the stat's uncompressed size, so a read that comes up short
        // fails the check below.
        std::string content(std::size_t(stat.size), '\0');
        EXPECT_EQ(zip_fread(file, content.data(), content.size()), zip_int64_t(content.size()));
        zip_fclose(file);  // checks the CRC of what was read
        out.emplace_back(stat.name, std::move(content));
    }
    zip_close(archive);
    return out;
}

TEST(ZipPackage, DeflatedPartsReadBackAsThePlainPartsOfTheSameText)
{
    const std::string sheet = repeated("<row r=\"7\"><c r=\"B7\" t=\"s\"><v>12</v></c></row>", 30000);
    const std::string strings = repeated("<si><t>Jasa &amp; \xC3\xBC</t></si>", 500);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"[Content_Types].xml", "<Types/>"}, {"xl/worksheets/sheet1.xml", sheet}, {"xl/empty.xml", ""},
        {"xl/sharedStrings.xml", strings},   {"xl/styles.xml", "<styleSheet/>"},
    };
    // The plain package gets every part as text. The deflated one gets the empty part and the
    // parts over 100 bytes as DeflatedParts in 4096-byte pieces, and the short ones as text. So
    // "<Types/>" goes in as text and "" goes in deflated, mixing both kinds of entry in one
    // archive.
    ZipPackage plain, deflated;
    for (const auto& [name, text] : expected) {
        plain.add(name, text);
        if (text.size() > 100 || text.empty())
            deflated.add(name, deflatedInPieces(text, 4096));
        else
            deflated.add(name, text);
    }
    // Both archives must read back as the same names and contents, in the order they were added.
    EXPECT_EQ(entries(plain.bytes()), expected);
    const std::string bytes = deflated.bytes();
    EXPECT_EQ(entries(bytes), expected);
    // Packing the deflated package a second time must give the same bytes.
    EXPECT_EQ(bytes, deflated.bytes()) << "a second packing reads the parts again";
}

// The sheet and its strings deflated a row at a time or whole: the same text.
PreparedReport escapedListing(int pages)
{
    // Each page has 30 rows. Each row holds a text with markup characters and multi-byte
    // characters, plus an amount. The row number n counts on across pages, so page 1 row 0 is n =
    // 30. Rows start at y = 40 and step 20 px.
    PreparedReport report;
    for (int p = 0; p < pages; ++p) {
        PreparedPage page;
        for (int r = 0; r < 30; ++r) {
            const double y = 40 + 20 * r;
            const std::string n = std::to_string(p * 30 + r);
            page.items.push_back(
                textItem("Name", {38, y, 300, 20}, "Belanja <" + n + "> & Jasa \xE2\x82\xAC \xC3\xBC"));
            page.items.push_back(numberItem("Amount", {338, y, 150, 20}, n + ",00", p * 30 + r));
        }
        report.pages.push_back(std::move(page));
    }
    return report;
}

struct Parts {
    std::string sheet, strings;
};

// Builds the sheet with pieces of pieceSize bytes and expects exactly one sheet. It returns that
// sheet and the shared strings, both inflated.
Parts sheetParts(const PreparedReport& report, std::size_t pieceSize)
{
    SheetBuilder builder(pieceSize);
    for (const auto& page : report.pages)
        builder.addPage(page);
    builder.finish();
    std::vector<DeflatedPart> sheets = builder.takeSheets();
    EXPECT_EQ(sheets.size(), 1u);
    return {inflateRaw(sheets.at(0).compressed()), inflateRaw(builder.takeSharedStrings().compressed())};
}

TEST(SheetBuilder, SameSheetWhateverThePieceSize)
{
    // With 0 pages the sheet and the strings must still close their root elements. With 12 pages
    // the sheet is larger than 16 KiB, so even the largest piece size below cuts it.
    for (const int pages : {0, 1, 12}) {
        const PreparedReport report = escapedListing(pages);
        // Pieces of 1 GiB, far beyond these reports' text, give the uncut reference.
        const Parts whole = sheetParts(report, std::size_t(1) << 30);
        EXPECT_NE(whole.sheet.find("</worksheet>"), std::string::npos);
        EXPECT_NE(whole.strings.find("</sst>"), std::string::npos);
        if (pages > 1) {
            EXPECT_GT(whole.sheet.size(), 16u * 1024) << "larger than the pieces below";
        }
        // Pieces of 1 byte, 100 bytes and 16 KiB must inflate to the reference's exact bytes.
        for (const std::size_t pieceSize : {std::size_t(1), std::size_t(100), std::size_t(16 * 1024)}) {
            const Parts pieces = sheetParts(report, pieceSize);
            EXPECT_TRUE(pieces.sheet == whole.sheet) << pages << " pages, pieces of " << pieceSize;
            EXPECT_TRUE(pieces.strings == whole.strings) << pages << " pages, pieces of " << pieceSize;
        }
    }
}

}  // namespace
}  // namespace pt::engine::xlsx
