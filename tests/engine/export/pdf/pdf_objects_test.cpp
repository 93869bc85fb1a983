// The low-level pieces every object goes through: operand formatting, strings, names,
// compression and the JPEG frame reader that decides pass-through.

#include "engine/export/pdf/pdf_images.h"
#include "engine/export/pdf/pdf_metadata.h"
#include "engine/export/pdf/pdf_objects.h"
#include "pdf_tools.h"
#include "sample_reports.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include "support/missing_tool.h"

using namespace pt::engine;
using namespace pt::engine::pdf;
using namespace pt::engine::testing;

namespace {

// Cases for num(). Trailing zeros are trimmed (100.0000001 gives "100"), a negative that rounds to
// zero prints "0" rather than "-0", and the point is always '.'. The tie -100.25 at one decimal
// gives "-100.2".
TEST(PdfOperands, NumbersAreShortFixedAndLocaleFree)
{
    struct Case {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {0, 3, "0"},
        {1, 3, "1"},
        {-0.0001, 3, "0"},
        {0.5, 3, ".5"},
        {12.3456, 3, "12.346"},
        {-12.3456, 2, "-12.35"},
        {1e7, 3, "10000000"},
        {841.8898, 4, "841.8898"},
        {0.9411764, 4, ".9412"},
        {100.0000001, 3, "100"},
        {std::nan(""), 3, "0"},
        {-0.17, 2, "-.17"},
        {-0.004, 2, "0"},
        {10.5, 3, "10.5"},
        {-1, 3, "-1"},
        {0.0004, 3, "0"},
        {0.0005, 4, ".0005"},
        {-100.25, 1, "-100.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(num(c.value, c.decimals), c.expected) << c.value;
}

TEST(PdfOperands, StringsAndNamesEscapeWhatPdfSyntaxReserves)
{
    // Parentheses and backslash are escaped with a backslash inside literal strings.
    EXPECT_EQ(literalString("a(b)c\\d"), "(a\\(b\\)c\\\\d)");
    EXPECT_EQ(literalString("line\nnext\r"), "(line\\nnext\\r)");
    EXPECT_EQ(textString("Report PELIND"), "(Report PELIND)");
    // Non-ASCII text goes out as UTF-16BE with a byte-order mark.
    EXPECT_EQ(textString("é"), "<FEFF00E9>");
    // A character outside the basic plane is written as a surrogate pair, here D83D DE00 after the
    // U+0416 unit.
    EXPECT_EQ(textString("Ж😀"), "<FEFF0416D83DDE00>");
    // In names, a space and the delimiters ( ) / and the escape character # become '#' and two
    // uppercase hex digits.
    EXPECT_EQ(name("Arial Bold"), "/Arial#20Bold");
    EXPECT_EQ(name("A(b)/c#"), "/A#28b#29#2Fc#23");
    // Passing an explicit length keeps the NUL byte. Each byte becomes two uppercase hex digits.
    EXPECT_EQ(hexString(std::string("\x00\xFF", 2)), "<00FF>");
}

TEST(PdfOperands, Utf8DecodingReplacesBrokenSequences)
{
    EXPECT_EQ(utf8ToUtf16("A\xC3\xA9"), u"A\u00E9");
    EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    // A lead byte with no continuation before the end becomes one U+FFFD.
    EXPECT_EQ(utf8ToUtf16("a\xC3"), u"a\uFFFD");                   // cut short at the end
    // 0xE2 needs two continuation bytes, and 0x28 is not one. The lead becomes U+FFFD, 0x28 is
    // read again as '(' and the stray 0xA1 is a second U+FFFD.
    EXPECT_EQ(utf8ToUtf16("a\xE2\x28\xA1z"), u"a\uFFFD(\uFFFDz");  // bad continuation
}

TEST(PdfObjects, DeflateRoundTrips)
{
    std::string data;
    for (int i = 0; i < 5000; ++i)
        data += "BT /F1 12 Tf [<0041>] TJ ET\n";
    // Five thousand repeats of one line must shrink below a twentieth of the input.
    std::string packed = deflate(data);
    EXPECT_LT(packed.size(), data.size() / 20);
    std::string back(data.size(), '\0');
    // The buffer is exactly the original size; uncompress fails if the output would not fit.
    uLongf size = back.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &size,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
              Z_OK);
    EXPECT_EQ(back, data);
}

// Inflates into a buffer of `size` bytes and trims it to the length produced. Callers pass one
// more than they expect, so output longer than the input fails uncompress instead of being cut to
// fit.
std::string inflated(const std::string& packed, std::size_t size)
{
    std::string back(size, '\0');
    uLongf length = back.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &length,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
              Z_OK);
    back.resize(length);
    return back;
}

// One zlib state serves streams packed either way in any order: each comes out as a
// fresh state with its settings would write it, and inflates to its input.
TEST(PdfObjects, ReusedCompressorSwitchesPackingPerStream)
{
    // Two kinds of data, content-stream text and structure dictionaries, so the two packings
    // produce different bytes.
    std::string content, objects;
    const std::string empty;
    for (int i = 0; i < 3000; ++i) {
        content +=
            "BT /F1 12 Tf 1 0 0 -1 " + std::to_string(40 + i % 500) + " 91.3 Tm [<0041> -.5 <0042>] TJ ET\n";
        objects += "<< /Type /StructElem /S /TD /P " + std::to_string(900 + i) + " 0 R /K [" +
                   std::to_string(2000 + i) + " 0 R] >>\n";
    }
    // The order switches packing and data at each step and ends with an empty input, so each
    // change of setting on the shared compressor is exercised.
    const struct {
        const std::string* data;
        Packing packing;
    } sequence[] = {{&content, Packing::Fast}, {&objects, Packing::Tight}, {&content, Packing::Tight},
                    {&objects, Packing::Fast}, {&content, Packing::Fast},  {&objects, Packing::Tight},
                    {&empty, Packing::Fast}};
    Compressor shared;
    std::string packed;
    for (const auto& step : sequence) {
        // The shared compressor writes into the same string each time. Matching `alone` therefore
        // requires each call to leave only that stream's bytes in `packed`.
        shared.deflate(packed, *step.data, step.packing);
        Compressor fresh(kDeflateLevel, step.packing);
        std::string alone;
        fresh.deflate(alone, *step.data);
        // Byte equality with a fresh compressor shows no setting or history carries over from the
        // previous stream.
        EXPECT_EQ(packed, alone);
        EXPECT_EQ(inflated(packed, step.data->size() + 1), *step.data);
    }
    // Fast packing trades a little size for speed, never a large part of it.
    std::string tight, fast;
    Compressor(kDeflateLevel, Packing::Tight).deflate(tight, content);
    Compressor(kDeflateLevel, Packing::Fast).deflate(fast, content);
    EXPECT_NE(tight, fast);
    // Fast must differ from Tight yet stay under one and a half times its size.
    EXPECT_LT(fast.size(), tight.size() * 3 / 2);
    // The free deflate() produces the same bytes as Tight packing at kDeflateLevel.
    EXPECT_EQ(tight, deflate(content));
}

// Undoes the PNG "Up" predictor of rows `columns` bytes wide, each led by its filter byte.
std::vector<std::string> undoUpPredictor(const std::string& data, std::size_t columns)
{
    std::vector<std::string> rows;
    std::string previous(columns, '\0');
    // Each row takes columns+1 bytes: a filter byte, then the data. The loop ends once a row would
    // start past the data.
    for (std::size_t row = 0; row * (columns + 1) < data.size(); ++row) {
        // Filter type 2 is Up: each byte is stored as its difference from the byte above.
        EXPECT_EQ(data[row * (columns + 1)], '\x02') << row;  // PNG Up
        std::string bytes(columns, '\0');
        for (std::size_t i = 0; i < columns; ++i)
            bytes[i] = static_cast<char>(static_cast<unsigned char>(data[row * (columns + 1) + 1 + i]) +
                                         static_cast<unsigned char>(previous[i]));
        rows.push_back(bytes);
        // Each decoded row is the base for the next; the first row adds to zeros.
        previous = bytes;
    }
    return rows;
}

// Reads a file the way a reader does: the cross-reference stream that startxref points
// at, its predictor-coded rows, and the objects they locate (at a file offset or inside
// an object stream).
class CrossReference {
public:
    // Reads the number after the last "startxref" as the cross-reference stream's offset and keeps
    // its dictionary text. It then inflates the stream and decodes its rows. Only the middle /W
    // width is read, so the layout assumed is a one-byte type, width2 bytes of field 2 and two
    // bytes of field 3.
    explicit CrossReference(const std::string& file) : file_(file)
    {
        // +10 skips "startxref\n"; stoul stops at the following newline.
        std::size_t at = std::stoul(file.substr(file.rfind("startxref\n") + 10));
        std::string head = file.substr(at, file.find(">>\nstream\n", at) - at);
        xrefHead_ = head;
        std::string data = inflate(streamAt(at));
        std::size_t w = head.find("/W [1 ");
        width2_ = std::stoi(head.substr(w + 6));
        // A row is 1 + width2 + 2 bytes, hence 3 + width2.
        rows_ = undoUpPredictor(data, 3 + width2_);
    }

    const std::string& dictionary() const { return xrefHead_; }
    std::size_t size() const { return rows_.size(); }
    // Type 0 is a free entry, type 1 an object at a file offset, type 2 an object inside an object
    // stream.
    int type(std::size_t n) const { return static_cast<unsigned char>(rows_.at(n)[0]); }
    // Big-endian over width2 bytes: with width2 5, bytes 01 02 03 04 05 give 0x0102030405.
    std::uint64_t field2(std::size_t n) const
    {
        std::uint64_t v = 0;
        for (int i = 0; i < width2_; ++i)
            v = v << 8 | static_cast<unsigned char>(rows_.at(n)[1 + i]);
        return v;
    }
    // Two bytes big-endian: the generation for types 0 and 1, the index inside the container for
    // type 2.
    unsigned field3(std::size_t n) const
    {
        return static_cast<unsigned char>(rows_.at(n)[1 + width2_]) << 8 |
               static_cast<unsigned char>(rows_.at(n)[2 + width2_]);
    }

    // The object's body as a reader finds it.
    std::string object(std::size_t n) const
    {
        // A type 1 offset must land on "n 0 obj" and a newline; the body runs to the next
        // "endobj". This assumes generation 0.
        if (type(n) == 1) {
            std::size_t at = field2(n);
            std::string head = std::to_string(n) + " 0 obj\n";
            EXPECT_EQ(file_.compare(at, head.size(), head), 0) << n;
            return file_.substr(at + head.size(), file_.find("\nendobj\n", at) - at - head.size());
        }
        // Otherwise field 2 is the containing object stream's number and field 3 the object's
        // index in it. The container itself must be a plain type 1 object.
        EXPECT_EQ(type(n), 2) << n;
        std::size_t container = field2(n);
        EXPECT_EQ(type(container), 1);
        std::size_t at = field2(container);
        std::string head = file_.substr(at, file_.find(">>\nstream\n", at) - at);
        EXPECT_NE(head.find("/Type /ObjStm"), std::string::npos);
        // /First is where object bodies start in the inflated data. Before it lie /N pairs of
        // object number and offset relative to /First.
        std::size_t first = std::stoul(head.substr(head.find("/First ") + 7));
        std::size_t count = std::stoul(head.substr(head.find("/N ") + 3));
        std::string data = inflate(streamAt(at));
        std::istringstream pairs(data.substr(0, first));
        std::vector<std::pair<std::size_t, std::size_t>> index(count);
        for (auto& [number, offset] : index)
            pairs >> number >> offset;
        unsigned k = field3(n);
        EXPECT_LT(k, count);
        // The pair at the indexed position must name this object, so the table and the stream's
        // own index agree.
        EXPECT_EQ(index.at(k).first, n);
        std::size_t begin = first + index.at(k).second;
        // An object ends where the next one starts, or at the end of the data for the last.
        // Trailing newline separators are then trimmed.
        std::size_t stop = k + 1 < count ? first + index.at(k + 1).second : data.size();
        std::string body = data.substr(begin, stop - begin);
        while (!body.empty() && body.back() == '\n')
            body.pop_back();
        return body;
    }

private:
    // A reference: the file string passed in must outlive this reader.
    const std::string& file_;
    std::string xrefHead_;
    int width2_ = 0;
    std::vector<std::string> rows_;

    // Finds the first stream keyword after `at` and reads the last "/Length " before it, the one
    // in that object's dictionary. +10 skips the ">>", newline, "stream" and newline before the
    // data.
    std::string streamAt(std::size_t at) const
    {
        std::size_t head = file_.find(">>\nstream\n", at);
        std::size_t length = std::stoul(file_.substr(file_.rfind("/Length ", head) + 8));
        return file_.substr(head + 10, length);
    }

    // The output buffer is 1 MiB; a stream that inflates beyond it fails the uncompress check.
    static std::string inflate(const std::string& packed)
    {
        std::string out(1 << 20, '\0');
        uLongf size = out.size();
        EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
                  Z_OK);
        out.resize(size);
        return out;
    }
};

TEST(PdfObjects, CrossReferenceStreamLocatesEveryObject)
{
    ObjectTable table("%PDF-1.7\n");
    int a = table.allocate();
    int b = table.allocate();
    // The second number is set before the first, so writing need not follow allocation order.
    table.set(b, "(second)");
    table.setStream(a, "/Type /Test", "stream bytes");
    // finish() takes the entries for the cross-reference stream's dictionary, which carries them
    // in place of a trailer.
    std::string file = table.finish("/Root 1 0 R").joined();
    CrossReference xref(file);
    // 0 (free), the two objects, one object stream, the cross-reference stream itself.
    ASSERT_EQ(xref.size(), 5u);
    EXPECT_NE(xref.dictionary().find("/Type /XRef /Size 5 "), std::string::npos);
    EXPECT_NE(xref.dictionary().find("/Root 1 0 R"), std::string::npos);
    EXPECT_EQ(xref.type(0), 0);
    // Entry 0 is the free list head with generation 65535.
    EXPECT_EQ(xref.field3(0), 65535u);
    // Streams stay plain objects in the file; everything else goes into object streams.
    EXPECT_EQ(xref.type(1), 1);
    EXPECT_EQ(xref.object(1), "<</Type /Test /Length 12>>\nstream\nstream bytes\nendstream");
    EXPECT_EQ(xref.type(2), 2);
    // The plain object lands in object stream 3, the number allocated when its first member
    // arrived.
    EXPECT_EQ(xref.field2(2), 3u);
    EXPECT_EQ(xref.object(2), "(second)");
    // Number 4 is the cross-reference stream, written as a plain object.
    EXPECT_EQ(xref.type(4), 1);
    EXPECT_EQ(file.find("trailer"), std::string::npos);

    ObjectTable unfinished;
    unfinished.allocate();
    // An object that was allocated but never set makes finish() throw.
    EXPECT_THROW(unfinished.finish(""), std::logic_error);
}

TEST(PdfObjects, AnObjectIsWrittenOnce)
{
    struct Case {
        const char* what;
        bool deferred;
        bool firstIsStream;
        bool secondIsStream;
    };
    // Each way of writing the same number twice, as a plain object or a stream and deferred or
    // not, must throw on the second write.
    const Case cases[] = {
        {"object then object", false, false, false},          {"stream then object", false, true, false},
        {"object then stream", false, false, true},           {"deferred object twice", true, false, false},
        {"stream into a deferred object", true, false, true},
    };
    for (const Case& c : cases) {
        ObjectTable table;
        int n = c.deferred ? table.allocateDeferred() : table.allocate();
        auto write = [&](bool stream) {
            if (stream)
                table.setStream(n, "", "data");
            else
                table.set(n, "(body)");
        };
        write(c.firstIsStream);
        EXPECT_THROW(write(c.secondIsStream), std::logic_error) << c.what;
    }
}

// The catalog, the page tree and the fonts are known only at the end: they wait in the
// last object stream while everything after them is written and located as it comes.
TEST(PdfObjects, DeferredObjectsAreSetLastAndFoundInTheirOwnStream)
{
    ObjectTable table("%PDF-1.7\n");
    // Two deferred numbers are taken before any ordinary object and one after many, and all three
    // are set after the ordinary objects, in an order different from allocation.
    int catalog = table.allocateDeferred();
    int pages = table.allocateDeferred();
    std::vector<int> early;
    for (int i = 0; i < 450; ++i) {
        int n = table.allocate();
        // Every third ordinary object is a stream, so plain objects and object-stream members
        // interleave.
        if (i % 3 == 0)
            table.setStream(n, "", "page " + std::to_string(i));
        else
            table.set(n, "<< /Early " + std::to_string(i) + " >>");
        early.push_back(n);
    }
    int font = table.allocateDeferred();
    table.set(pages, "<< /Type /Pages >>");
    table.set(font, "<< /Type /Font >>");
    table.set(catalog, "<< /Type /Catalog >>");
    std::string file = table.finish("/Root " + std::to_string(catalog) + " 0 R").joined();
    CrossReference xref(file);
    // The table's count covers object streams and the cross-reference stream; +1 adds the free
    // entry 0.
    ASSERT_EQ(xref.size(), static_cast<std::size_t>(table.count()) + 1);
    EXPECT_EQ(xref.object(catalog), "<< /Type /Catalog >>");
    EXPECT_EQ(xref.object(pages), "<< /Type /Pages >>");
    EXPECT_EQ(xref.object(font), "<< /Type /Font >>");
    // Field 2 of a type 2 entry is its container's number, so equal values mean one shared stream.
    EXPECT_EQ(xref.field2(catalog), xref.field2(font)) << "one stream holds the deferred objects";
    for (std::size_t i = 0; i < early.size(); ++i) {
        const int n = early[i];
        if (i % 3 == 0)
            EXPECT_EQ(xref.object(n), "<< /Length " + std::to_string(("page " + std::to_string(i)).size()) +
                                          ">>\nstream\npage " + std::to_string(i) + "\nendstream")
                << n;
        else
            EXPECT_EQ(xref.object(n), "<< /Early " + std::to_string(i) + " >>") << n;
    }
    // The deferred objects' stream is the last object before the cross-reference stream.
    EXPECT_GT(xref.field2(xref.field2(catalog)), xref.field2(early.front()));
    // The last object stream in the file starts at the deferred container's offset, so no object
    // stream follows it.
    EXPECT_EQ(file.rfind("/Type /ObjStm"), file.find("/Type /ObjStm", xref.field2(xref.field2(catalog))));

    ObjectTable unfinished;
    unfinished.allocateDeferred();
    EXPECT_THROW(unfinished.finish(""), std::logic_error);
}

TEST(PdfObjects, ObjectStreamsSplitAtTheirCapacity)
{
    ObjectTable table("%PDF-1.7\n");
    // Two full capacities plus seven leaves a partly filled third stream.
    const std::size_t count = ObjectTable::kObjectsPerStream * 2 + 7;
    // An object stream takes the next number when its first object arrives.
    std::vector<int> numbers(count + 1);
    for (std::size_t n = 1; n <= count; ++n) {
        int number = table.allocate();
        numbers[n] = number;
        // Every 50th object is a stream and stays out of object streams, so it does not count
        // toward capacity.
        if (n % 50 == 0)
            table.setStream(number, "", "data " + std::to_string(n));
        else
            table.set(number, "<< /Number " + std::to_string(n) + " >>");
    }
    std::string file = table.finish("/Root 1 0 R").joined();
    CrossReference xref(file);
    // Ceiling of the non-stream objects divided by the capacity gives the number of object streams
    // needed.
    const std::size_t streams =
        (count - count / 50 + ObjectTable::kObjectsPerStream - 1) / ObjectTable::kObjectsPerStream;
    // +2 for the free entry 0 and the cross-reference stream.
    ASSERT_EQ(xref.size(), count + streams + 2);
    std::set<std::uint64_t> containers;
    for (std::size_t k = 1; k <= count; ++k) {
        const std::size_t n = static_cast<std::size_t>(numbers[k]);
        if (k % 50 == 0) {
            EXPECT_EQ(xref.type(n), 1) << n;
            EXPECT_EQ(xref.object(n), "<< /Length " + std::to_string(("data " + std::to_string(k)).size()) +
                                          ">>\nstream\ndata " + std::to_string(k) + "\nendstream");
        } else {
            EXPECT_EQ(xref.type(n), 2) << n;
            // An object's index inside its container stays below the capacity.
            EXPECT_LT(xref.field3(n), ObjectTable::kObjectsPerStream);
            containers.insert(xref.field2(n));
            EXPECT_EQ(xref.object(n), "<< /Number " + std::to_string(k) + " >>");
        }
    }
    // The distinct containers match the computed count, so no stream is opened early or left
    // unused.
    EXPECT_EQ(containers.size(), streams);
}

TEST(PdfImages, JpegFrameHeaderDecidesPassThrough)
{
    std::string jpeg = pt::engine::testing::solidJpeg(33, 17, Color::rgb(10, 20, 30));
    auto info = readJpegInfo(jpeg);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->width, 33);
    EXPECT_EQ(info->height, 17);
    EXPECT_EQ(info->components, 3);

    // Empty input, a PNG signature and a JPEG cut before its frame header all give no info.
    EXPECT_FALSE(readJpegInfo("").has_value());
    EXPECT_FALSE(readJpegInfo("\x89PNG\r\n\x1A\n").has_value());
    EXPECT_FALSE(readJpegInfo(jpeg.substr(0, 20)).has_value());  // cut before the frame
    // A lossless frame (SOF3) cannot be shown through DCTDecode.
    std::string lossless = jpeg;
    // Finds the baseline frame marker that the encoder wrote.
    std::size_t sof = lossless.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // Rewriting the marker to SOF3 keeps the rest of the file intact, so only the frame type
    // causes the refusal.
    lossless[sof + 1] = static_cast<char>(0xC3);
    EXPECT_FALSE(readJpegInfo(lossless).has_value());
}

TEST(PdfMetadata, DatesAreUtcInBothNotations)
{
    // Timestamp 0 checks the epoch itself, with the zero offset written as +00'00'.
    EXPECT_EQ(pdfDate(0), "D:19700101000000+00'00'");
    EXPECT_EQ(pdfDate(1718000000), "D:20240610061320+00'00'");
    EXPECT_EQ(xmpDate(1718000000), "2024-06-10T06:13:20+00:00");
    // A leap-day timestamp checks the calendar arithmetic.
    EXPECT_EQ(xmpDate(951782400), "2000-02-29T00:00:00+00:00");
}

TEST(PdfMetadata, XmpStaysWellFormedForAnyText)
{
    DocumentInfo info;
    // Invalid UTF-8 bytes each become U+FFFD, and markup characters are escaped, as the first
    // check below expects.
    info.title = "Laporan \xFF\xFE <b>&";
    // The explicit length of 21 keeps the embedded NUL, which a C string would end at.
    info.author = std::string("nul \0 esc \x1B c1 \xC2\x85 \xEF\xBF\xBF", 21);
    info.subject = "]]> \"quoted\" 'single'";
    info.keywords = "\xED\xA0\x80";
    const std::string xmp = xmpPacket(info);
    EXPECT_NE(xmp.find("Laporan \xEF\xBF\xBD\xEF\xBF\xBD &lt;b&gt;&amp;"), std::string::npos) << xmp;
    // NUL, escape and the C1 control are dropped, leaving double spaces, and the last character is
    // replaced by U+FFFD.
    EXPECT_NE(xmp.find("<rdf:li>nul  esc  c1  \xEF\xBF\xBD</rdf:li>"), std::string::npos) << xmp;
    // The content checks above run in any case; only the well-formedness check needs xmllint.
    if (!haveTool("xmllint"))
        PT_MISSING() << "xmllint not installed";
    const ToolResult lint = runTool("xmllint --noout " + quote(writeFile("xmp.xml", xmp)));
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}

TEST(PdfMetadata, XmpEscapesMarkupAndIccProfileIsStable)
{
    DocumentInfo info;
    info.author = "A & B <C>";
    info.subject = "Report PELIND";
    std::string xmp = xmpPacket(info);
    EXPECT_NE(xmp.find("<rdf:li>A &amp; B &lt;C&gt;</rdf:li>"), std::string::npos);
    EXPECT_NE(xmp.find("<pdfaid:part>2</pdfaid:part>"), std::string::npos);
    // The packet ends with the writable trailer end="w", which is 19 characters long.
    EXPECT_EQ(xmp.substr(xmp.size() - 19), "<?xpacket end=\"w\"?>");

    std::string icc = srgbIccProfile();
    ASSERT_GT(icc.size(), 128u);
    // In the ICC header, bytes 12..19 hold the device class "mntr" and the colour space "RGB ".
    EXPECT_EQ(icc.substr(12, 8), "mntrRGB ");
    // Byte 8 is the profile's major version.
    EXPECT_EQ(icc[8], 2) << "a version 2 profile";
    // Two calls must give identical bytes, so no creation time is stamped.
    EXPECT_EQ(icc, srgbIccProfile()) << "the profile must not carry the clock time";
    // Bytes 40..43 hold the platform signature, which must be zero.
    EXPECT_EQ(icc.substr(40, 4), std::string(4, '\0')) << "nor the platform lcms2 was built for";
}

}  // namespace

namespace pt::engine::pdf {
namespace {

// Undoes the deflate and the "Up" predictor of finished cross-reference rows.
std::vector<std::string> decodeRows(const std::string& packed, std::size_t rows)
{
    // Each row is kColumns bytes plus a filter byte, and the inflated size must equal exactly rows
    // times that.
    const std::size_t width = CrossReferenceRows::kColumns;
    std::string data(rows * (width + 1), '\0');
    uLongf size = data.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(data.data()), &size,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
              Z_OK);
    EXPECT_EQ(size, data.size());
    return undoUpPredictor(data, width);
}

// Builds the row the writer should produce: a type byte, field 2 big-endian over kOffsetWidth
// bytes, then field 3 as two big-endian bytes.
std::string expectedRow(int type, std::uint64_t field2, std::uint32_t field3)
{
    std::string row(1, static_cast<char>(type));
    for (int i = CrossReferenceRows::kOffsetWidth - 1; i >= 0; --i)
        row += static_cast<char>((field2 >> (8 * i)) & 0xFF);
    row += static_cast<char>(field3 >> 8);
    row += static_cast<char>(field3 & 0xFF);
    return row;
}

// More rows than one compressed piece holds, with patches at the start, in the middle
// and at the end: each patched row replaces its placeholder, the rows around it keep
// their values.
TEST(PdfCrossReferenceRows, PatchedRowsReplaceTheirPlaceholders)
{
    // Thirty thousand rows are more than one compressed piece holds, so patches land in different
    // pieces.
    const std::size_t count = 30000;
    CrossReferenceRows rows;
    for (std::size_t i = 0; i < count; ++i)
        rows.add(i % 7 == 0 ? 1 : 2, i * 977, static_cast<std::uint32_t>(i % 200));
    const std::map<std::size_t, std::string> patches = {
        {0, expectedRow(0, 0, 65535)},
        {12345, expectedRow(1, 0x0102030405ULL, 0)},
        {count - 1, expectedRow(1, 77, 3)},
    };
    // Patch row 0 into the free entry, a middle row with a value that uses every offset byte, and
    // the last row.
    rows.patch(0, 0, 0, 65535);
    rows.patch(12345, 1, 0x0102030405ULL, 0);
    rows.patch(count - 1, 1, 77, 3);
    EXPECT_EQ(rows.count(), count);
    const auto decoded = decodeRows(rows.finish(5), count);
    ASSERT_EQ(decoded.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        auto patched = patches.find(i);
        const std::string want = patched != patches.end() ? patched->second
                                                          : expectedRow(i % 7 == 0 ? 1 : 2, i * 977,
                                                                        static_cast<std::uint32_t>(i % 200));
        // ASSERT stops at the first wrong row rather than reporting thousands.
        ASSERT_EQ(decoded[i], want) << i;
    }
}

TEST(PdfCrossReferenceRows, OffsetsBeyondTheFieldWidthAreRefused)
{
    CrossReferenceRows rows;
    // 2^40 - 1 is the largest offset accepted, and 2^40 is refused with length_error, so the field
    // holds forty bits.
    EXPECT_NO_THROW(rows.add(1, (std::uint64_t{1} << 40) - 1, 0));
    EXPECT_THROW(rows.add(1, std::uint64_t{1} << 40, 0), std::length_error);
}

}  // namespace
}  // namespace pt::engine::pdf
