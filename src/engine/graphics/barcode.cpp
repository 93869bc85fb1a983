/*
 * Maps the template's bar type names to zint symbologies, encodes the data and lays out zint's
 * vector output as bars, hexagons and rings. encode does the core work: findSymbology picks a row
 * of kSymbologies by its normalised name, options go onto the zint symbol, and ZBarcode_Encode and
 * then ZBarcode_Buffer_Vector produce shapes. Those shapes are divided by the vector units per
 * module into an Encoded. Retail symbols with text get a second vector pass in placeRetailDigits,
 * and two-width symbologies are respaced by applyWideBarRatio. naturalBarcodeSize and
 * renderBarcode each encode afresh; renderBarcode scales the shapes into the box, lengthens guard
 * bars and lays out the text through the TextLayouter.
 */
#include "engine/graphics/barcode.h"

#include <zint.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/strings.h"

namespace pt::engine {

namespace {

// How the data or input mode is changed before encoding: UpcE1 prefixes a number system digit, and
// Gs1 switches zint to GS1 input.
enum class Prepare { None, UpcE1, Gs1 };

struct Symbology {
    const char* key;  // normalised template name
    // The zint BARCODE_* symbology code passed to the symbol.
    int zint;
    bool twoWidth = false;  // bars and spaces are narrow or wide: WideBarRatio applies
    // 2D symbols show no text and scale their square cells to fill the box.
    bool twoD = false;
    Prepare prepare = Prepare::None;
    bool checkOption = false;  // option_2 = 1 adds the optional check character
    bool retail = false;       // EAN/UPC: digits in groups between longer guard bars
};

// Looked up by a linear scan on `key`, which must match both normalisedName's output and the keys
// of kSymbologyNames. Several keys alias one zint symbology, and some rows differ only in their
// key (the 128 and 93 variants, ean8 and ean13).
constexpr std::array kSymbologies{
    Symbology{"25interleaved", BARCODE_C25INTER, true, false, Prepare::None, true},
    Symbology{"25industrial", BARCODE_C25IND, true, false, Prepare::None, true},
    Symbology{"25matrix", BARCODE_C25STANDARD, true, false, Prepare::None, true},
    Symbology{"39", BARCODE_CODE39, true, false, Prepare::None, true},
    Symbology{"39extended", BARCODE_EXCODE39, true, false, Prepare::None, true},
    Symbology{"128", BARCODE_CODE128},
    // Forced code sets: zint picks the sets itself except for set B.
    Symbology{"128a", BARCODE_CODE128},
    Symbology{"128b", BARCODE_CODE128B},
    Symbology{"128c", BARCODE_CODE128},
    Symbology{"93", BARCODE_CODE93},
    Symbology{"93extended", BARCODE_CODE93},
    Symbology{"msi", BARCODE_MSI_PLESSEY, true, false, Prepare::None, true},
    Symbology{"postnet", BARCODE_POSTNET},
    Symbology{"codabar", BARCODE_CODABAR, true, false, Prepare::None, true},
    Symbology{"ean8", BARCODE_EANX, false, false, Prepare::None, false, true},
    Symbology{"ean13", BARCODE_EANX, false, false, Prepare::None, false, true},
    Symbology{"upca", BARCODE_UPCA, false, false, Prepare::None, false, true},
    Symbology{"upce", BARCODE_UPCE, false, false, Prepare::None, false, true},
    Symbology{"upce0", BARCODE_UPCE, false, false, Prepare::None, false, true},
    Symbology{"upce1", BARCODE_UPCE, false, false, Prepare::UpcE1, false, true},
    Symbology{"upcsupp2", BARCODE_EANX},
    Symbology{"upcsupp5", BARCODE_EANX},
    Symbology{"ean128", BARCODE_GS1_128, false, false, Prepare::Gs1},
    Symbology{"ean128a", BARCODE_GS1_128, false, false, Prepare::Gs1},
    Symbology{"ean128b", BARCODE_GS1_128, false, false, Prepare::Gs1},
    Symbology{"ean128c", BARCODE_GS1_128, false, false, Prepare::Gs1},
    Symbology{"gs1128", BARCODE_GS1_128, false, false, Prepare::Gs1},
    Symbology{"gs1code128", BARCODE_GS1_128, false, false, Prepare::Gs1},
    Symbology{"uspsintelligentmail", BARCODE_USPS_IMAIL},
    Symbology{"intelligentmail", BARCODE_USPS_IMAIL},
    Symbology{"pharmacode", BARCODE_PHARMA},
    Symbology{"deutscheidentcode", BARCODE_DPIDENT},
    Symbology{"identcode", BARCODE_DPIDENT},
    Symbology{"deutscheleitcode", BARCODE_DPLEIT},
    Symbology{"leitcode", BARCODE_DPLEIT},
    Symbology{"pdf417", BARCODE_PDF417, false, true},
    Symbology{"datamatrix", BARCODE_DATAMATRIX, false, true},
    Symbology{"qr", BARCODE_QRCODE, false, true},
    Symbology{"qrcode", BARCODE_QRCODE, false, true},
    Symbology{"aztec", BARCODE_AZTEC, false, true},
    Symbology{"maxicode", BARCODE_MAXICODE, false, true},
    Symbology{"gs1databare", BARCODE_DBAR_EXP, false, true, Prepare::Gs1},
    Symbology{"gs1databarexpanded", BARCODE_DBAR_EXP, false, true, Prepare::Gs1},
    Symbology{"gs1databares", BARCODE_DBAR_EXPSTK, false, true, Prepare::Gs1},
    Symbology{"gs1databarexpandedstacked", BARCODE_DBAR_EXPSTK, false, true, Prepare::Gs1},
};

// "bcCode_2_5_interleaved" -> "25interleaved", "bcCodeEAN13" -> "ean13", "bcCodeQR" -> "qr".
std::string normalisedName(std::string_view barType)
{
    // The text is trimmed, spaces and underscores are dropped, and it is lowercased. Then "bc" is
    // stripped, and "code" only when more follows it, so "bc Code 128" gives "128" while "bcCode"
    // alone stays "code".
    std::string name;
    for (char c : trimView(barType))
        if (c != '_' && c != ' ')
            name += asciiLower(c);
    if (name.starts_with("bc"))
        name.erase(0, 2);
    if (name.starts_with("code") && name.size() > 4)
        name.erase(0, 4);
    return name;
}

// Returns nullptr for an unknown name; encode turns that into a BarcodeError.
const Symbology* findSymbology(std::string_view barType)
{
    const std::string name = normalisedName(barType);
    for (const auto& s : kSymbologies)
        if (name == s.key)
            return &s;
    return nullptr;
}

struct SymbologyName {
    const char* key;  // normalised template name
    const char* name;
};

// The names a reader knows the symbologies by.
constexpr std::array kSymbologyNames{
    SymbologyName{"25interleaved", "Interleaved 2 of 5"},
    SymbologyName{"25industrial", "Industrial 2 of 5"},
    SymbologyName{"25matrix", "Matrix 2 of 5"},
    SymbologyName{"39", "Code 39"},
    SymbologyName{"39extended", "Code 39 Extended"},
    SymbologyName{"128", "Code 128"},
    SymbologyName{"128a", "Code 128 A"},
    SymbologyName{"128b", "Code 128 B"},
    SymbologyName{"128c", "Code 128 C"},
    SymbologyName{"93", "Code 93"},
    SymbologyName{"93extended", "Code 93 Extended"},
    SymbologyName{"msi", "MSI"},
    SymbologyName{"postnet", "PostNet"},
    SymbologyName{"codabar", "Codabar"},
    SymbologyName{"ean8", "EAN-8"},
    SymbologyName{"ean13", "EAN-13"},
    SymbologyName{"upca", "UPC-A"},
    SymbologyName{"upce", "UPC-E"},
    SymbologyName{"upce0", "UPC-E0"},
    SymbologyName{"upce1", "UPC-E1"},
    SymbologyName{"upcsupp2", "UPC 2-digit supplement"},
    SymbologyName{"upcsupp5", "UPC 5-digit supplement"},
    SymbologyName{"ean128", "EAN-128"},
    SymbologyName{"ean128a", "EAN-128 A"},
    SymbologyName{"ean128b", "EAN-128 B"},
    SymbologyName{"ean128c", "EAN-128 C"},
    SymbologyName{"gs1128", "GS1-128"},
    SymbologyName{"gs1code128", "GS1-128"},
    SymbologyName{"uspsintelligentmail", "USPS Intelligent Mail"},
    SymbologyName{"intelligentmail", "USPS Intelligent Mail"},
    SymbologyName{"pharmacode", "Pharmacode"},
    SymbologyName{"deutscheidentcode", "Deutsche Post Identcode"},
    SymbologyName{"identcode", "Deutsche Post Identcode"},
    SymbologyName{"deutscheleitcode", "Deutsche Post Leitcode"},
    SymbologyName{"leitcode", "Deutsche Post Leitcode"},
    SymbologyName{"pdf417", "PDF417"},
    SymbologyName{"datamatrix", "Data Matrix"},
    SymbologyName{"qr", "QR Code"},
    SymbologyName{"qrcode", "QR Code"},
    SymbologyName{"aztec", "Aztec"},
    SymbologyName{"maxicode", "MaxiCode"},
    SymbologyName{"gs1databare", "GS1 DataBar Expanded"},
    SymbologyName{"gs1databarexpanded", "GS1 DataBar Expanded"},
    SymbologyName{"gs1databares", "GS1 DataBar Expanded Stacked"},
    SymbologyName{"gs1databarexpandedstacked", "GS1 DataBar Expanded Stacked"},
};

// Lets SymbolPtr free the zint symbol on every exit from encode, including the throws.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

// A group of human-readable digits of a retail symbol, in module units: `x` is the
// group's centre, or its right end (`align` Right) or left end (`align` Left).
struct DigitGroup {
    double x = 0, width = 0;
    // For example, a group drawn at size 7 beside main digits at size 10 gets 0.7.
    double scale = 1;  // of the font size: UPC's outer digits are smaller
    HAlign align = HAlign::Center;
    std::string text;
};

// The encoded symbol in module units (one narrow bar or one cell is 1).
struct Encoded {
    // Sized to match `bars` one for one; encode fills it with false, and placeRetailDigits
    // replaces the two vectors together.
    std::vector<Rect> bars;
    std::vector<bool> guardBar;           // per bar, retail symbols: reaches into the digits
    std::vector<DigitGroup> digitGroups;  // retail symbols with text

    std::vector<Hexagon> hexagons;
    std::vector<Ring> rings;
    // In modules; for retail symbols with digits this width includes the margins that hold the
    // outer digits.
    double width = 0, height = 0;
    std::string text;  // human-readable text
    bool twoD = false;
};

// The first key that matches without regard to case wins. Its value is read as a leading decimal
// integer, so "5x" gives 5, and a value with no leading digits gives `fallback`.
int intProperty(const BarcodeSpec& barcode, std::string_view name, int fallback)
{
    for (const auto& [key, value] : barcode.properties)
        if (equalsIgnoreCase(key, name)) {
            char* end = nullptr;
            const long v = std::strtol(value.c_str(), &end, 10);
            return end != value.c_str() ? static_cast<int>(v) : fallback;
        }
    return fallback;
}

std::string textProperty(const BarcodeSpec& barcode, std::string_view name)
{
    for (const auto& [key, value] : barcode.properties)
        if (equalsIgnoreCase(key, name))
            return value;
    return {};
}

// Only QR Code and PDF417 read properties. For QR Code, the levels l, m, q and h set option_1 to 1
// through 4, and any other value leaves zint's default. For PDF417, SecurityLevel defaults to -1
// when absent, and Columns is never below 0.
void applyTwoDimensionalOptions(zint_symbol& symbol, const BarcodeSpec& barcode)
{
    switch (symbol.symbology) {
    case BARCODE_QRCODE: {
        // Error correction level: "ecL", "ecM", "ecQ", "ecH" (or the bare letter).
        std::string level = toLowerAscii(textProperty(barcode, "ErrorLevels"));
        if (level.starts_with("ec"))
            level.erase(0, 2);
        static constexpr std::array kLevels{"l", "m", "q", "h"};
        for (std::size_t i = 0; i < kLevels.size(); ++i)
            if (level == kLevels[i])
                symbol.option_1 = static_cast<int>(i) + 1;
        break;
    }
    case BARCODE_PDF417:
        symbol.option_1 = intProperty(barcode, "SecurityLevel", -1);
        symbol.option_2 = std::max(0, intProperty(barcode, "Columns", 0));
        break;
    default: break;
    }
}

// Widens the wide elements of a two-width symbol to `ratio` narrow widths. zint draws
// them 2 or 3 modules wide; bars and spaces alternate along one row.
void applyWideBarRatio(Encoded& e, double ratio)
{
    // Any element whose rounded width exceeds 1.5 modules (2 or 3) becomes `ratio` narrow widths;
    // narrow elements keep their width.
    auto remap = [ratio](double modules) { return modules > 1.5 ? ratio : modules; };
    // Gaps are taken between neighbours along x, so the bars must be in x order; their y is
    // ignored.
    std::sort(e.bars.begin(), e.bars.end(), [](const Rect& a, const Rect& b) { return a.x < b.x; });
    double newX = 0, oldEnd = 0;
    for (Rect& bar : e.bars) {
        // The gap before each bar is a space and is remapped too. With ratio 2.5, bars at x 0 (w
        // 1) and x 3 (w 2): the first stays at 0 with width 1; the gap of 2 becomes 2.5, so the
        // second starts at 3.5 with width 2.5, ending at 6.
        newX += remap(std::round(bar.x - oldEnd));
        oldEnd = bar.x + bar.w;
        bar.x = newX;
        bar.w = remap(std::round(bar.w));
        newX += bar.w;
    }
    // The space after the last bar is remapped the same way to give the new total width.
    e.width = newX + remap(std::round(e.width - oldEnd));
}

// zint's string alignment: 1 left, 2 right, anything else centred.
HAlign digitAlign(int zintAlign)
{
    switch (zintAlign) {
    case 1: return HAlign::Left;
    case 2: return HAlign::Right;
    default: return HAlign::Center;
    }
}

// Retail symbols show their digits the way a shop scanner label does: the leading and
// trailing digits outside the guards, the others in groups between them, with the guard
// bars reaching down between the groups. zint lays this out when it draws the text; the
// symbol then gains the margins that hold the outer digits.
void placeRetailDigits(zint_symbol& symbol, double unit, Encoded& e)
{
    // Draws the already encoded symbol a second time, now with text and descending guards, so zint
    // places the digit groups.
    symbol.show_hrt = 1;
    symbol.guard_descent = 5;
    if (ZBarcode_Buffer_Vector(&symbol, 0) >= ZINT_ERROR || !symbol.vector || !symbol.vector->strings)
        return;
    const zint_vector& v = *symbol.vector;
    // The shortest rectangle is taken as the normal bar height; any bar more than 1% taller is a
    // guard bar that reaches into the digits.
    double shortest = 0;
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next)
        if (shortest == 0 || r->height < shortest)
            shortest = r->height;
    std::vector<Rect> bars;
    std::vector<bool> guard;
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next)
        if (r->colour <= 0 || r->colour == 7) {
            // Every bar is cut to the normal height; renderBarcode adds the guard length back as
            // half the text height.
            bars.push_back(Rect{r->x / unit, r->y / unit, r->width / unit, shortest / unit});
            guard.push_back(r->height > shortest * 1.01);
        }
    // If the bar count differs from the plain pass, `e` is left unchanged, with no digit groups,
    // and renderBarcode then centres the whole text under the symbol.
    if (bars.size() != e.bars.size())
        return;  // not the symbol drawn without text: keep the plain layout
    double largest = 0;
    for (const zint_vector_string* s = v.strings; s; s = s->next)
        largest = std::max(largest, double(s->fsize));
    std::vector<DigitGroup> groups;
    for (const zint_vector_string* s = v.strings; s; s = s->next)
        groups.push_back(DigitGroup{s->x / unit, s->width / unit, largest > 0 ? s->fsize / largest : 1,
                                    digitAlign(s->halign),
                                    std::string(reinterpret_cast<const char*>(s->text))});
    e.bars = std::move(bars);
    e.guardBar = std::move(guard);
    e.digitGroups = std::move(groups);
    e.width = v.width / unit;
    e.height = shortest / unit;
}

Encoded encode(const BarcodeSpec& barcode)
{
    const Symbology* sym = findSymbology(barcode.barType);
    if (!sym)
        throw BarcodeError("Unknown barcode type " + barcode.barType);

    SymbolPtr symbol(ZBarcode_Create());
    if (!symbol)
        throw BarcodeError("Cannot create barcode");
    symbol->symbology = sym->zint;
    // The first pass has no text, no quiet zones and no guard descent, so the rectangles are
    // exactly the bars, all of one height.
    symbol->show_hrt = 0;
    symbol->output_options = BARCODE_NO_QUIET_ZONES;
    symbol->guard_descent = 0;
    symbol->input_mode = UNICODE_MODE;
    std::string data = barcode.data;
    // Six UPC-E1 digits get the leading "1"; data of any other length is passed unchanged.
    if (sym->prepare == Prepare::UpcE1 && data.size() == 6)
        data = "1" + data;
    if (sym->prepare == Prepare::Gs1) {
        symbol->input_mode = GS1_MODE;
        // A leading "(" means the application identifiers are written in parentheses.
        if (data.starts_with("("))
            symbol->input_mode |= GS1PARENS_MODE;
    }
    // Only set when the symbology has an optional check character; otherwise option_2 keeps zint's
    // default.
    if (sym->checkOption && barcode.calcCheckSum)
        symbol->option_2 = 1;
    if (sym->twoD)
        applyTwoDimensionalOptions(*symbol, barcode);

    const int encoded = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                        static_cast<int>(data.size()));
    // Only results at ZINT_ERROR or above throw; zint warnings below that still give a symbol.
    if (encoded >= ZINT_ERROR)
        throw BarcodeError("Barcode " + barcode.barType + ": " + symbol->errtxt);
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector || symbol->width <= 0)
        throw BarcodeError("Barcode " + barcode.barType + ": " + symbol->errtxt);

    const zint_vector& v = *symbol->vector;
    // For example, a vector 200 units wide for a 100-module symbol gives 2, and every coordinate
    // is divided by it to get modules.
    const double unit = v.width / symbol->width;  // vector units per module
    Encoded e;
    e.twoD = sym->twoD;
    e.width = v.width / unit;
    e.height = v.height / unit;
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next)
        if (r->colour <= 0 || r->colour == 7)  // foreground (or black)
            e.bars.push_back(Rect{r->x / unit, r->y / unit, r->width / unit, r->height / unit});
    for (const zint_vector_hexagon* h = v.hexagons; h; h = h->next)
        e.hexagons.push_back(Hexagon{Point{h->x / unit, h->y / unit}, h->diameter / unit});
    for (const zint_vector_circle* c = v.circles; c; c = c->next)
        if (c->colour == 0) {
            if (c->width > 0)
                e.rings.push_back(
                    Ring{Point{c->x / unit, c->y / unit}, c->diameter / 2 / unit, c->width / unit});
            else  // a filled disc: a ring as wide as its radius
                e.rings.push_back(
                    Ring{Point{c->x / unit, c->y / unit}, c->diameter / 4 / unit, c->diameter / 2 / unit});
        }
    e.guardBar.assign(e.bars.size(), false);
    e.text = reinterpret_cast<const char*>(symbol->text);
    if (sym->retail && barcode.showText)
        placeRetailDigits(*symbol, unit, e);
    // Code 39's start and stop characters are not part of the shown text.
    if ((sym->zint == BARCODE_CODE39 || sym->zint == BARCODE_EXCODE39) && e.text.size() >= 2 &&
        e.text.front() == '*' && e.text.back() == '*')
        e.text = e.text.substr(1, e.text.size() - 2);
    // When zint gives no text, the raw data is shown instead, except for 2D symbols, POSTNET,
    // Intelligent Mail and Pharmacode.
    if (e.text.empty() && !sym->twoD && sym->zint != BARCODE_POSTNET && sym->zint != BARCODE_USPS_IMAIL &&
        sym->zint != BARCODE_PHARMA)
        e.text = barcode.data;
    // A ratio of 0 or below keeps zint's own widths.
    if (sym->twoWidth && barcode.wideBarRatio > 0)
        applyWideBarRatio(e, barcode.wideBarRatio);
    return e;
}

double normalizedAngle(double degrees)
{
    // fmod keeps the sign, so -90 becomes 270 and 450 becomes 90.
    double a = std::fmod(degrees, 360.0);
    return a < 0 ? a + 360.0 : a;
}

}  // namespace

std::string symbologyName(std::string_view barType)
{
    const std::string key = normalisedName(barType);
    for (const auto& s : kSymbologyNames)
        if (key == s.key)
            return s.name;
    return "Barcode";
}

bool isTwoDimensional(std::string_view barType)
{
    const Symbology* sym = findSymbology(barType);
    return sym && sym->twoD;
}

BarcodeSize naturalBarcodeSize(const BarcodeSpec& barcode)
{
    const Encoded e = encode(barcode);
    // A zoom of 0 or below counts as 1.
    const double zoom = barcode.zoom > 0 ? barcode.zoom : 1;
    if (e.twoD)
        return BarcodeSize{e.width * zoom, e.height * zoom};
    return BarcodeSize{e.width * zoom, 0};
}

BarcodeContent renderBarcode(const BarcodeSpec& barcode, const Rect& box, const TextLayouter& layouter)
{
    const Encoded e = encode(barcode);
    const double zoom = barcode.zoom > 0 ? barcode.zoom : 1;

    // Quarter turns lay the symbol out along the box's long side, like text.
    Rect frame = box;
    const double angle = normalizedAngle(barcode.rotation);
    // Within 0.01 degrees of a quarter turn the frame swaps width and height about the box centre.
    // A 100×40 box at (0,0) becomes a 40×100 frame at (30,-30).
    if (std::abs(angle - 90) < 0.01 || std::abs(angle - 270) < 0.01) {
        const double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
        frame = Rect{cx - box.h / 2, cy - box.w / 2, box.h, box.w};
    }

    BarcodeContent content;
    content.barColor = barcode.color;
    content.data = barcode.data;
    content.symbology = symbologyName(barcode.barType);
    content.rotation = barcode.rotation;

    double sx = zoom, sy = zoom;
    double barAreaHeight = frame.h;
    // 2D symbols ignore zoom unless the box is empty. Linear symbols keep zoom across and stretch
    // the bars down to fill barAreaHeight.
    if (e.twoD) {
        // Square cells, as large as the box allows.
        const double cell = std::min(frame.w / e.width, frame.h / e.height);
        sx = sy = cell > 0 ? cell : zoom;
    } else {
        if (barcode.showText && !e.text.empty())
            barAreaHeight = std::max(0.0, frame.h - layouter.lineHeight(barcode.font));
        sy = e.height > 0 ? barAreaHeight / e.height : 0;
    }

    // Guard bars are lengthened by half of this, into the digit area.
    const double textHeight = e.twoD ? 0 : frame.h - barAreaHeight;
    for (std::size_t i = 0; i < e.bars.size(); ++i) {
        const Rect& r = e.bars[i];
        const double guardExtra = e.guardBar[i] ? textHeight / 2 : 0;
        content.bars.push_back(Rect{frame.x + r.x * sx, frame.y + r.y * sy, r.w * sx, r.h * sy + guardExtra});
    }
    for (const Hexagon& h : e.hexagons)
        content.hexagons.push_back(
            Hexagon{Point{frame.x + h.center.x * sx, frame.y + h.center.y * sy}, h.diameter * sx});
    for (const Ring& r : e.rings)
        content.rings.push_back(
            Ring{Point{frame.x + r.center.x * sx, frame.y + r.center.y * sy}, r.radius * sx, r.width * sx});

    // Each digit group gets its own box under the bars, sized to the group's width and placed
    // according to its alignment.
    if (!e.digitGroups.empty()) {
        TextStyle style;
        style.font = barcode.font;
        style.vAlign = VAlign::Top;
        style.wordWrap = false;
        style.clip = false;
        style.gapX = style.gapY = 0;
        for (const DigitGroup& g : e.digitGroups) {
            style.hAlign = g.align;
            style.font.size = barcode.font.size * g.scale;
            const double x = frame.x + g.x * sx, w = g.width * sx;
            // x is the group's centre, right end or left end, so the box's left edge is x − w/2, x
            // − w or x.
            const double left = g.align == HAlign::Center ? x - w / 2 : g.align == HAlign::Right ? x - w : x;
            const Rect textBox{left, frame.y + barAreaHeight, w, textHeight};
            for (TextLine& line : layouter.layout(g.text, style, textBox).lines)
                content.textLines.push_back(std::move(line));
        }
    } else if (!e.twoD && barcode.showText && !e.text.empty()) {
        TextStyle style;
        style.font = barcode.font;
        style.hAlign = HAlign::Center;
        style.vAlign = VAlign::Top;
        style.wordWrap = false;
        style.clip = false;
        style.gapX = style.gapY = 0;
        // Centred across the symbol's scaled width, not the whole frame.
        const Rect textBox{frame.x, frame.y + barAreaHeight, e.width * sx,
                           frame.bottom() - (frame.y + barAreaHeight)};
        content.textLines = layouter.layout(e.text, style, textBox).lines;
    }
    return content;
}

}  // namespace pt::engine
