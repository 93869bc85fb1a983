/*
 * Tests renderBarcode, naturalBarcodeSize and isTwoDimensional by checking the geometry in
 * BarcodeContent rather than a picture. That geometry is bar rectangles, text lines, hexagons and
 * rings. The helper rebuilds module strings from bar positions, and other tests rebuild QR cells
 * and guard heights the same way. The tests also cover check characters, wide-bar ratios,
 * quarter-turn framing, the BarcodeError raised for bad input, and that every listed symbology
 * renders.
 */
#include "engine/graphics/barcode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace pt::engine {
namespace {

class BarcodeTest : public ::testing::Test {
protected:
    // The module pattern of the bars along one row: '1' dark, '0' light, one character
    // per `module` px, measured from `left`.
    static std::string modulePattern(const std::vector<Rect>& bars, double left, double module, int count)
    {
        // The pattern starts all light and each bar marks the modules it covers. With left 40 and
        // module 2, a bar at x=46 that is 4 wide marks modules 3 and 4.
        std::string pattern(static_cast<std::size_t>(count), '0');
        for (const Rect& bar : bars) {
            const double first = (bar.x - left) / module;
            const double width = bar.w / module;
            // Each bar must start and end on a module boundary.
            EXPECT_NEAR(first, std::round(first), 1e-6);
            EXPECT_NEAR(width, std::round(width), 1e-6);
            // Modules outside 0..count-1 are skipped, so a stray bar cannot index past the string.
            for (int m = static_cast<int>(std::lround(first)); m < std::lround(first + width); ++m)
                if (m >= 0 && m < count)
                    pattern[static_cast<std::size_t>(m)] = '1';
        }
        return pattern;
    }

    // Declared before layouter, because members are built in declaration order and layouter is
    // built from fonts.
    FontLibrary fonts;
    TextLayouter layouter{fonts};
};

TEST_F(BarcodeTest, Ean13DrawsTheStandardModulePattern)
{
    // 590123412345 + check digit 7; first digit 5 selects parities L G G L L G.
    const std::string expected = std::string("101") +
                                 "0001011"
                                 "0100111"
                                 "0110011"
                                 "0010011"
                                 "0111101"
                                 "0011101" +
                                 "01010" +
                                 "1100110"
                                 "1101100"
                                 "1000010"
                                 "1011100"
                                 "1001110"
                                 "1000100" +
                                 "101";
    // 3 start-guard modules + 6×7 left digits + 5 centre + 6×7 right digits + 3 end guard = 95.
    ASSERT_EQ(expected.size(), 95u);
    BarcodeSpec barcode;
    barcode.barType = "bcCodeEAN13";
    barcode.data = "590123412345";
    barcode.zoom = 2;
    barcode.showText = false;
    // The box is wider than the 190 px symbol, and the bars start at box.x, so the pattern is read
    // from x=40 with a 2 px module.
    const Rect box{40, 30, 300, 80};
    const BarcodeContent c = renderBarcode(barcode, box, layouter);
    // Each digit's seven modules hold two bars and the three guards hold two each: 12×2 + 6 = 30.
    EXPECT_EQ(c.bars.size(), 30u);
    EXPECT_EQ(modulePattern(c.bars, box.x, 2, 95), expected);
    for (const Rect& bar : c.bars) {
        EXPECT_NEAR(bar.y, box.y, 1e-6);
        EXPECT_NEAR(bar.h, box.h, 1e-6);
    }
    // The natural width is 95 modules at zoom 2, which is 190.
    EXPECT_NEAR(naturalBarcodeSize(barcode).width, 190, 1e-6);
    // The content keeps the data as given, without the check digit.
    EXPECT_EQ(c.data, "590123412345");
}

TEST_F(BarcodeTest, HumanReadableTextSitsUnderTheBars)
{
    BarcodeSpec barcode;
    barcode.barType = "bcCode128";
    barcode.data = "ABC-123";
    barcode.font.size = 8;
    const Rect box{0, 0, 200, 60};
    const BarcodeContent c = renderBarcode(barcode, box, layouter);
    ASSERT_EQ(c.textLines.size(), 1u);
    EXPECT_EQ(c.textLines[0].text, "ABC-123");
    // The bars end one text line above the box bottom, leaving a band for the digits.
    const double textHeight = layouter.lineHeight(barcode.font);
    for (const Rect& bar : c.bars)
        EXPECT_NEAR(bar.bottom(), 60 - textHeight, 1e-6);
    EXPECT_GT(c.textLines[0].baseline, 60 - textHeight);
    // Centred under the symbol.
    const double symbolWidth = naturalBarcodeSize(barcode).width;
    // The text centre equals half the natural width measured from x=0, so the text is centred
    // under the symbol, not the 200-wide box.
    EXPECT_NEAR(c.textLines[0].left + c.textLines[0].width / 2, symbolWidth / 2, 1e-6);
}

// Retail symbols print their digits in groups between the guard bars, which reach down
// between the groups; the outer digits stand in margins left and right of the bars.
TEST_F(BarcodeTest, RetailSymbolsShowDigitGroupsBetweenLongerGuards)
{
    struct Case {
        const char* barType;
        const char* data;
        std::vector<std::string> groups;
        int guardBars;
        bool leadingDigit, trailingDigit;
    };
    // Each row lists the expected digit groups, including the computed check digit, such as the
    // trailing 0 for EAN-8.
    const Case cases[] = {
        {"bcCodeEAN13", "590123412345", {"5", "901234", "123457"}, 6, true, false},
        {"bcCodeEAN8", "1234567", {"1234", "5670"}, 6, false, false},
        {"bcCodeUPC_A", "01234567890", {"0", "12345", "67890", "5"}, 10, true, true},  // outer digits' bars
                                                                                       // are long too
        {"bcCodeUPC_E0", "0123456", {"0", "123456", "5"}, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barType);
        BarcodeSpec barcode;
        barcode.barType = c.barType;
        barcode.data = c.data;
        barcode.zoom = 2;
        barcode.font.size = 8;
        const Rect box{10, 20, 300, 60};
        const BarcodeContent content = renderBarcode(barcode, box, layouter);
        std::vector<std::string> texts;
        for (const TextLine& line : content.textLines)
            texts.push_back(line.text);
        EXPECT_EQ(texts, c.groups);

        const double textHeight = layouter.lineHeight(barcode.font);
        const double barBottom = box.bottom() - textHeight;
        int guards = 0;
        // The bounds start at opposite edges of the box so that the min and max below narrow them.
        double firstBar = box.right(), lastBar = box.x;
        for (const Rect& bar : content.bars) {
            // Guard bars reach half a text line below barBottom; every other bar must end exactly
            // at barBottom.
            if (std::abs(bar.bottom() - (barBottom + textHeight / 2)) < 1e-6)
                ++guards;
            else
                EXPECT_NEAR(bar.bottom(), barBottom, 1e-6);
            firstBar = std::min(firstBar, bar.x);
            lastBar = std::max(lastBar, bar.right());
        }
        EXPECT_EQ(guards, c.guardBars);
        // Left to right, none over another, all inside the box and under the bars' top.
        for (std::size_t i = 0; i < content.textLines.size(); ++i) {
            const TextLine& line = content.textLines[i];
            EXPECT_GE(line.left, box.x - 1e-6);
            EXPECT_GT(line.baseline, barBottom);
            if (i > 0) {
                // Each group starts at or after the right edge of the group before it.
                EXPECT_GE(line.left, content.textLines[i - 1].left + content.textLines[i - 1].width);
            }
        }
        // A leading digit stands left of the first bar, a trailing one right of the last.
        if (c.leadingDigit) {
            EXPECT_LE(content.textLines.front().left + content.textLines.front().width, firstBar + 1e-6);
        }
        if (c.trailingDigit) {
            EXPECT_GE(content.textLines.back().left, lastBar - 1e-6);
        }
        // The symbol's natural width holds the outer digits.
        const double natural = naturalBarcodeSize(barcode).width;
        // The natural width covers the bars and, in the next check, the trailing digit's text.
        EXPECT_LE(lastBar - box.x, natural + 1e-6);
        EXPECT_LE(content.textLines.back().left + content.textLines.back().width, box.x + natural + 1e-6);
    }
}

TEST_F(BarcodeTest, WideBarRatioSetsTheWideElements)
{
    for (const double ratio : {2.0, 2.5, 3.0}) {
        SCOPED_TRACE(ratio);
        BarcodeSpec barcode;
        barcode.barType = "bcCode39";
        barcode.data = "A";
        barcode.calcCheckSum = false;
        barcode.wideBarRatio = ratio;
        barcode.showText = false;
        const BarcodeContent c = renderBarcode(barcode, Rect{0, 0, 400, 50}, layouter);
        // "*A*": three characters of six narrow and three wide elements, two narrow gaps.
        std::set<double> widths;
        double right = 0;
        for (const Rect& bar : c.bars) {
            // Rounding to hundredths absorbs floating error, so the set holds exactly two widths.
            widths.insert(std::round(bar.w * 100) / 100);
            right = std::max(right, bar.right());
        }
        EXPECT_EQ(widths, (std::set<double>{1.0, ratio}));
        // Each character is 6 narrow + 3 wide modules, or 6 + 3·ratio, and two 1-wide gaps
        // separate the three characters: at ratio 2.5 that is 3×13.5 + 2 = 42.5.
        EXPECT_NEAR(right, 3 * (6 + 3 * ratio) + 2, 1e-6);
    }
}

TEST_F(BarcodeTest, CheckSumOptionAddsACharacter)
{
    BarcodeSpec barcode;
    barcode.barType = "bcCode_2_5_interleaved";
    barcode.data = "12345";
    barcode.showText = true;
    barcode.calcCheckSum = true;
    // With calcCheckSum on, the five digits gain a sixth, a check digit of 7, which gives the even
    // count interleaved needs.
    const BarcodeContent with = renderBarcode(barcode, Rect{0, 0, 300, 50}, layouter);
    barcode.calcCheckSum = false;
    barcode.data = "1234";
    // Without a check digit, the data must already have an even length.
    const BarcodeContent without = renderBarcode(barcode, Rect{0, 0, 300, 50}, layouter);
    ASSERT_EQ(with.textLines.size(), 1u);
    EXPECT_EQ(with.textLines[0].text, "123457");  // interleaved needs an even count
    EXPECT_EQ(without.textLines[0].text, "1234");

    // Code 39 shows its data and check character, not the start and stop asterisks.
    barcode.barType = "bcCode39";
    barcode.data = "ABC";
    barcode.calcCheckSum = true;
    // The check character for ABC is X.
    EXPECT_EQ(renderBarcode(barcode, Rect{0, 0, 300, 50}, layouter).textLines[0].text, "ABCX");
    barcode.calcCheckSum = false;
    EXPECT_EQ(renderBarcode(barcode, Rect{0, 0, 300, 50}, layouter).textLines[0].text, "ABC");
}

TEST_F(BarcodeTest, QrCodeFillsTheBoxWithSquareCells)
{
    BarcodeSpec barcode;
    barcode.barType = "bcCodeQR";
    barcode.data = "HELLO";
    const Rect box{10, 20, 105, 150};
    const BarcodeContent c = renderBarcode(barcode, box, layouter);
    ASSERT_FALSE(c.bars.empty());
    // The box is 105 wide and 150 high; square cells of 105/21 = 5 px mean the rows use 5 px too.
    const double cell = 105.0 / 21;  // version 1: 21 x 21 cells
    std::vector<std::string> grid(21, std::string(21, '0'));
    for (const Rect& bar : c.bars) {
        // Every bar must cover whole cells, which lets it be painted back onto the grid.
        const double col = (bar.x - box.x) / cell, row = (bar.y - box.y) / cell;
        const double cols = bar.w / cell, rows = bar.h / cell;
        for (const double v : {col, row, cols, rows})
            EXPECT_NEAR(v, std::round(v), 1e-6);
        ASSERT_LE(std::lround(col + cols), 21);
        ASSERT_LE(std::lround(row + rows), 21);
        for (long r = std::lround(row); r < std::lround(row + rows); ++r)
            for (long k = std::lround(col); k < std::lround(col + cols); ++k)
                grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] = '1';
    }
    // The three finder patterns and the timing pattern between two of them.
    const char* finder[] = {"1111111", "1000001", "1011101", "1011101", "1011101", "1000001", "1111111"};
    // The finders sit at the top-left, top-right (column 14) and bottom-left (row 14) corners.
    for (const auto& [top, left] : {std::pair{0, 0}, std::pair{0, 14}, std::pair{14, 0}})
        for (int r = 0; r < 7; ++r)
            EXPECT_EQ(grid[static_cast<std::size_t>(top + r)].substr(static_cast<std::size_t>(left), 7),
                      finder[r])
                << "finder at " << top << "," << left << " row " << r;
    // Row 6, columns 8..12, lies between the two top finders and must alternate.
    EXPECT_EQ(grid[6].substr(8, 5), "10101");
    EXPECT_TRUE(c.textLines.empty());
}

TEST_F(BarcodeTest, MaxiCodeDrawsHexagonsAndRings)
{
    BarcodeSpec barcode;
    barcode.barType = "bcCodeMaxiCode";
    barcode.data = "Budget 2021";
    const Rect box{0, 0, 200, 200};
    const BarcodeContent c = renderBarcode(barcode, box, layouter);
    // The rings must share one centre x and have a positive width.
    EXPECT_GT(c.hexagons.size(), 100u);
    ASSERT_EQ(c.rings.size(), 3u);
    for (const Ring& r : c.rings) {
        EXPECT_NEAR(r.center.x, c.rings[0].center.x, 1e-6);
        EXPECT_GT(r.width, 0);
    }
    for (const Hexagon& h : c.hexagons) {
        EXPECT_GE(h.center.x, 0);
        EXPECT_LE(h.center.x, 200);
        EXPECT_LE(h.center.y, 200);
    }
}

TEST_F(BarcodeTest, PostalCodesHaveTallAndShortBars)
{
    for (const char* type : {"bcCodePostNet", "bcCodeUSPSIntelligentMail"}) {
        SCOPED_TRACE(type);
        BarcodeSpec barcode;
        barcode.barType = type;
        barcode.data = std::string(type) == "bcCodePostNet" ? "12345" : "01234567094987654321";
        const BarcodeContent c = renderBarcode(barcode, Rect{0, 0, 400, 40}, layouter);
        std::set<long> heights;
        for (const Rect& bar : c.bars)
            heights.insert(std::lround(bar.h * 1000));
        EXPECT_GE(heights.size(), 2u);
        EXPECT_TRUE(c.textLines.empty());
    }
}

TEST_F(BarcodeTest, QuarterTurnUsesTheSwappedFrame)
{
    BarcodeSpec barcode;
    barcode.barType = "bcCode128";
    barcode.data = "R01";
    barcode.rotation = 90;
    barcode.showText = false;
    const Rect box{100, 100, 40, 300};  // tall box: the bars run across its width
    const BarcodeContent c = renderBarcode(barcode, box, layouter);
    EXPECT_EQ(c.rotation, 90);
    // Frame: 300 wide, 40 high, centred on (120, 250).
    for (const Rect& bar : c.bars) {
        // The box centre is (100 + 40/2, 100 + 300/2) = (120, 250). The swapped frame is 300×40,
        // so it runs from y=230 to 270 and starts at x = 120 - 150 = -30.
        EXPECT_NEAR(bar.y, 230, 1e-6);
        EXPECT_NEAR(bar.h, 40, 1e-6);
        EXPECT_GE(bar.x, -30 - 1e-6);
    }
    // The first bar sits at the frame's left edge with no margin.
    EXPECT_NEAR(c.bars.front().x, 120 - 150, 1e-6);
}

TEST_F(BarcodeTest, BadDataIsAnError)
{
    struct Case {
        const char* type;
        const char* data;
    };
    // The rows cover a non-digit, a wrong check digit, empty data, letters where PostNet needs
    // digits, GS1 data without an application identifier, and an unknown type name.
    for (const Case c :
         {Case{"bcCodeEAN13", "59012341234X"}, Case{"bcCodeEAN13", "5901234123450"}, Case{"bcCode128", ""},
          Case{"bcCodePostNet", "ABC"}, Case{"bcCodeEAN128", "no AI"}, Case{"bcNoSuchCode", "1"}}) {
        SCOPED_TRACE(std::string(c.type) + " " + c.data);
        BarcodeSpec barcode;
        barcode.barType = c.type;
        barcode.data = c.data;
        EXPECT_THROW(renderBarcode(barcode, Rect{0, 0, 100, 50}, layouter), BarcodeError);
    }
}

TEST_F(BarcodeTest, EveryTemplateSymbologyEncodes)
{
    struct Case {
        const char* type;
        const char* data;
        bool twoD;
    };
    const Case cases[] = {
        {"bcCode_2_5_interleaved", "1234", false},
        {"bcCode_2_5_industrial", "1234", false},
        {"bcCode_2_5_matrix", "1234", false},
        {"bcCode39", "ABC-12", false},
        {"bcCode39Extended", "abc", false},
        {"bcCode128", "Anggaran 2021", false},
        {"bcCode128A", "ABC", false},
        {"bcCode128B", "abc", false},
        {"bcCode128C", "123456", false},
        {"bcCode93", "ABC", false},
        {"bcCode93Extended", "abc", false},
        {"bcCodeMSI", "1234", false},
        {"bcCodePostNet", "12345", false},
        {"bcCodeCodabar", "A1234B", false},
        {"bcCodeEAN8", "1234567", false},
        {"bcCodeEAN13", "590123412345", false},
        {"bcCodeUPC_A", "01234567890", false},
        {"bcCodeUPC_E0", "123456", false},
        {"bcCodeUPC_E1", "123456", false},
        {"bcCodeUPC_Supp2", "12", false},
        {"bcCodeUPC_Supp5", "12345", false},
        {"bcCodeEAN128", "(01)09501101530003", false},
        {"bcCodeEAN128A", "[01]09501101530003", false},
        {"bcCodeEAN128B", "(10)ABC", false},
        {"bcCodeEAN128C", "(01)09501101530003", false},
        {"bcCodeUSPSIntelligentMail", "01234567094987654321", false},
        {"bcGS1Code128", "(01)09501101530003", false},
        {"bcPharmacode", "1234", false},
        {"bcDeutscheIdentcode", "12345678901", false},
        {"bcDeutscheLeitcode", "1234567890123", false},
        {"bcCodePDF417", "Anggaran", true},
        {"bcCodeDataMatrix", "Anggaran", true},
        {"bcCodeQR", "Anggaran", true},
        {"bcCodeAztec", "Anggaran", true},
        {"bcCodeMaxiCode", "Anggaran", true},
        {"bcGS1DatabarE", "(01)09501101530003", true},
        {"bcGS1DatabarES", "(01)09501101530003", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(isTwoDimensional(c.type), c.twoD);
        BarcodeSpec barcode;
        barcode.barType = c.type;
        barcode.data = c.data;
        const Rect box{0, 0, 300, 120};
        BarcodeContent content;
        ASSERT_NO_THROW(content = renderBarcode(barcode, box, layouter));
        // A symbol may be drawn with hexagons only, so a row passes if either list is non-empty.
        EXPECT_FALSE(content.bars.empty() && content.hexagons.empty());
        for (const Rect& bar : content.bars) {
            EXPECT_GE(bar.y, box.y - 1e-6);
            EXPECT_LE(bar.bottom(), box.bottom() + 1e-6);
        }
        // Linear symbols show their text, except the postal and pharmacy ones that have none.
        const std::string type = c.type;
        // Only these three linear types may have no text lines; 2-D types are not checked for
        // text.
        const bool textless =
            type == "bcCodePostNet" || type == "bcPharmacode" || type == "bcCodeUSPSIntelligentMail";
        if (!c.twoD) {
            EXPECT_EQ(content.textLines.empty(), textless);
        }
    }
}

}  // namespace
}  // namespace pt::engine
