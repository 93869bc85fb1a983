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

using namespace pt::engine;
using namespace pt::engine::pdf;
using namespace pt::engine::testing;

namespace {

TEST(PdfOperands, NumbersAreShortFixedAndLocaleFree)
{
    struct Case {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {0, 3, "0"},          {1, 3, "1"},           {-0.0001, 3, "0"},     {0.5, 3, "0.5"},
        {12.3456, 3, "12.346"}, {-12.3456, 2, "-12.35"}, {1e7, 3, "10000000"}, {841.8898, 4, "841.8898"},
        {0.9411764, 4, "0.9412"}, {100.0000001, 3, "100"}, {std::nan(""), 3, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(num(c.value, c.decimals), c.expected) << c.value;
}

TEST(PdfOperands, StringsAndNamesEscapeWhatPdfSyntaxReserves)
{
    EXPECT_EQ(literalString("a(b)c\\d"), "(a\\(b\\)c\\\\d)");
    EXPECT_EQ(literalString("line\nnext\r"), "(line\\nnext\\r)");
    EXPECT_EQ(textString("Report PELIND"), "(Report PELIND)");
    // Non-ASCII text goes out as UTF-16BE with a byte-order mark.
    EXPECT_EQ(textString("é"), "<FEFF00E9>");
    EXPECT_EQ(textString("Ж😀"), "<FEFF0416D83DDE00>");
    EXPECT_EQ(name("Arial Bold"), "/Arial#20Bold");
    EXPECT_EQ(name("A(b)/c#"), "/A#28b#29#2Fc#23");
    EXPECT_EQ(hexString(std::string("\x00\xFF", 2)), "<00FF>");
}

TEST(PdfOperands, Utf8DecodingReplacesBrokenSequences)
{
    EXPECT_EQ(utf8ToUtf16("A\xC3\xA9"), u"A\u00E9");
    EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(utf8ToUtf16("a\xC3"), u"a\uFFFD");             // cut short at the end
    EXPECT_EQ(utf8ToUtf16("a\xE2\x28\xA1z"), u"a\uFFFD(\uFFFDz");  // bad continuation
}

TEST(PdfObjects, DeflateRoundTrips)
{
    std::string data;
    for (int i = 0; i < 5000; ++i)
        data += "BT /F1 12 Tf [<0041>] TJ ET\n";
    std::string packed = deflate(data);
    EXPECT_LT(packed.size(), data.size() / 20);
    std::string back(data.size(), '\0');
    uLongf size = back.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &size,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
              Z_OK);
    EXPECT_EQ(back, data);
}

TEST(PdfObjects, CrossReferenceOffsetsPointAtTheirObjects)
{
    ObjectTable table;
    int a = table.allocate();
    int b = table.allocate();
    table.set(b, "(second)");
    table.setStream(a, "/Type /Test", "stream bytes");
    std::string file = table.serialize("%PDF-1.7\n", "/Root 1 0 R");
    std::size_t xref = std::stoul(file.substr(file.rfind("startxref\n") + 10));
    ASSERT_EQ(file.compare(xref, 5, "xref\n"), 0);
    std::size_t entries = file.find("0 3\n", xref) + 4;
    EXPECT_EQ(file.substr(entries, 20), "0000000000 65535 f\r\n");
    for (int n = 1; n <= 2; ++n) {
        std::size_t offset = std::stoul(file.substr(entries + 20 * n, 10));
        EXPECT_EQ(file.compare(offset, 8, std::to_string(n) + " 0 obj\n"), 0) << n;
    }
    EXPECT_NE(file.find("<</Type /Test /Length 12>>\nstream\nstream bytes\nendstream"), std::string::npos);
    EXPECT_NE(file.find("trailer\n<< /Size 3 /Root 1 0 R >>"), std::string::npos);

    ObjectTable unfinished;
    unfinished.allocate();
    EXPECT_THROW(unfinished.serialize("%PDF-1.7\n", ""), std::logic_error);
}

TEST(PdfImages, JpegFrameHeaderDecidesPassThrough)
{
    std::string jpeg = pt::engine::testing::solidJpeg(33, 17, Color::rgb(10, 20, 30));
    auto info = readJpegInfo(jpeg);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->width, 33);
    EXPECT_EQ(info->height, 17);
    EXPECT_EQ(info->components, 3);

    EXPECT_FALSE(readJpegInfo("").has_value());
    EXPECT_FALSE(readJpegInfo("\x89PNG\r\n\x1A\n").has_value());
    EXPECT_FALSE(readJpegInfo(jpeg.substr(0, 20)).has_value());  // cut before the frame
    // A lossless frame (SOF3) cannot be shown through DCTDecode.
    std::string lossless = jpeg;
    std::size_t sof = lossless.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    lossless[sof + 1] = static_cast<char>(0xC3);
    EXPECT_FALSE(readJpegInfo(lossless).has_value());
}

TEST(PdfMetadata, DatesAreUtcInBothNotations)
{
    EXPECT_EQ(pdfDate(0), "D:19700101000000+00'00'");
    EXPECT_EQ(pdfDate(1718000000), "D:20240610061320+00'00'");
    EXPECT_EQ(xmpDate(1718000000), "2024-06-10T06:13:20+00:00");
    EXPECT_EQ(xmpDate(951782400), "2000-02-29T00:00:00+00:00");
}

TEST(PdfMetadata, XmpStaysWellFormedForAnyText)
{
    DocumentInfo info;
    info.title = "Laporan \xFF\xFE <b>&";
    info.author = std::string("nul \0 esc \x1B c1 \xC2\x85 \xEF\xBF\xBF", 21);
    info.subject = "]]> \"quoted\" 'single'";
    info.keywords = "\xED\xA0\x80";
    const std::string xmp = xmpPacket(info);
    EXPECT_NE(xmp.find("Laporan \xEF\xBF\xBD\xEF\xBF\xBD &lt;b&gt;&amp;"), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("<rdf:li>nul  esc  c1  \xEF\xBF\xBD</rdf:li>"), std::string::npos) << xmp;
    if (!haveTool("xmllint"))
        GTEST_SKIP() << "xmllint not installed";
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
    EXPECT_EQ(xmp.substr(xmp.size() - 19), "<?xpacket end=\"w\"?>");

    std::string icc = srgbIccProfile();
    ASSERT_GT(icc.size(), 128u);
    EXPECT_EQ(icc.substr(12, 8), "mntrRGB ");
    EXPECT_EQ(icc[8], 2) << "a version 2 profile";
    EXPECT_EQ(icc, srgbIccProfile()) << "the profile must not carry the clock time";
}

}  // namespace
