/*
 * Formats doubles and Currency values as text in three ways: picture formats, the FloatToStrF
 * styles and general form. Every path goes through the DecimalDigits helpers: the value becomes
 * decimal digits, is rounded there, and is then split into integer and fraction text. formatFloat
 * splits a picture into sections, reads the chosen section into a Picture, rounds the value as
 * that Picture shows it and hands both to renderPicture. floatToStrF sends General and Exponent to
 * generalText and scientificText, and the fixed styles to fixedMagnitude and placeCurrency.
 */
#include "engine/format/format_float.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/format/decimal_digits.h"

namespace pt::engine {

using detail::DecimalDigits;

namespace {

// The upper bound for both precision and digits in floatToStrF.
constexpr int kMaxPrecision = 18;

std::string padLeft(std::string text, std::size_t width, char fill)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), fill);
    return text;
}

std::string exponentText(int exponent, int minDigits, bool alwaysSign)
{
    std::string text;
    if (exponent < 0)
        text += '-';
    else if (alwaysSign)
        text += '+';
    // minDigits is clamped to 0..4, so exponent 5 with 3 digits and alwaysSign gives "+005".
    return text + padLeft(std::to_string(std::abs(exponent)), std::size_t(std::clamp(minDigits, 0, 4)), '0');
}

// Mantissa "d.ddd" of `count` digits (0: as many as there are), exponent of 10.
std::string scientificText(const DecimalDigits& d, int count, const std::string& decimalSeparator,
                           int exponentDigits, bool alwaysSign)
{
    std::string digits = d.isZero() ? "0" : d.digits;
    // A positive count pads with zeros or cuts, leaving exactly that many mantissa digits.
    if (count > 0)
        digits.resize(std::size_t(count), '0');
    std::string text = digits.substr(0, 1);
    if (digits.size() > 1)
        text += decimalSeparator + digits.substr(1);
    // The stored exponent counts the digits before the point of 0.ddd, and one digit before the
    // point needs one less. So "12345" with exponent 3 (123.45) gives "1.2345E2".
    const int exponent = d.isZero() ? 0 : d.exponent - 1;
    return text + "E" + exponentText(exponent, exponentDigits, alwaysSign);
}

std::string generalText(double value, int precision, int exponentDigits, const FormatSettings& s)
{
    const DecimalDigits d = detail::roundToSignificant(detail::toDecimal(value), precision);
    if (d.isZero())
        return "0";
    std::string text = d.negative ? "-" : "";
    // Switches to scientific form when the integer digits outnumber precision or the value is
    // below 0.00001. At 15 digits, 1E20 has exponent 21 and 1.5E-7 has exponent -6, while 0.00001
    // (exponent -4) stays fixed.
    if (d.exponent > precision || d.exponent < -4)
        return text + scientificText(d, 0, s.decimalSeparator, exponentDigits, false);
    std::string whole = detail::integerDigits(d);
    const std::string fraction = detail::fractionDigits(d);
    text += whole.empty() ? "0" : whole;
    if (!fraction.empty())
        text += s.decimalSeparator + fraction;
    return text;
}

// Absolute value with `decimals` decimals, grouped when asked; sets `negative` when the
// rounded value is below zero.
std::string fixedMagnitude(double value, int precision, int decimals, bool group, const FormatSettings& s,
                           bool& negative)
{
    // Meaningful digits come first, then precision significant digits, then the decimals. So 1.005
    // with 2 decimals is read as "1005" and rounds up to 1.01.
    DecimalDigits d = detail::roundToSignificant(detail::meaningfulDigits(value), precision);
    d = detail::roundToDecimals(std::move(d), decimals);
    // A value that rounds to zero, such as -0.001 with 2 decimals, gets no minus sign.
    negative = d.negative && !d.isZero();
    std::string whole = detail::integerDigits(d);
    if (whole.empty())
        whole.push_back('0');
    if (group)
        whole = detail::groupThousands(whole, s.thousandSeparator);
    std::string fraction = detail::fractionDigits(d);
    // Pads the fraction with zeros up to exactly `decimals` digits.
    fraction.resize(std::size_t(decimals), '0');
    return decimals > 0 ? whole + s.decimalSeparator + fraction : whole;
}

std::string placeCurrency(const std::string& amount, bool negative, const FormatSettings& s)
{
    const std::string& c = s.currencyString;
    if (!negative) {
        // Values outside 1..3 place the symbol straight before the amount.
        switch (s.currencyFormat) {
        case 1: return amount + c;
        case 2: return c + " " + amount;
        case 3: return amount + " " + c;
        default: return c + amount;
        }
    }
    switch (s.negCurrFormat) {
    case 1: return "-" + c + amount;
    case 2: return c + "-" + amount;
    case 3: return c + amount + "-";
    case 4: return "(" + amount + c + ")";
    case 5: return "-" + amount + c;
    case 6: return amount + "-" + c;
    case 7: return amount + c + "-";
    case 8: return "-" + amount + " " + c;
    case 9: return "-" + c + " " + amount;
    case 10: return amount + " " + c + "-";
    case 11: return c + " " + amount + "-";
    case 12: return c + " -" + amount;
    case 13: return amount + "- " + c;
    case 14: return "(" + c + " " + amount + ")";
    case 15: return "(" + amount + " " + c + ")";
    // Values outside 1..15, 0 among them, give "(", the symbol, the amount and ")".
    default: return "(" + c + amount + ")";
    }
}

// ---- pictures -------------------------------------------------------------------

std::vector<std::string_view> splitSections(std::string_view format)
{
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';' && sections.size() < 2) {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

// One section of a picture, read into what the renderer needs.
struct Picture {
    enum class Kind { Literal, Digit, Point, Exponent };
    struct Element {
        Kind kind;
        std::string text;   // literal text; for Exponent "+" or "-"
        bool zero = false;  // digit placeholder '0' (else '#'); exponent digits count
        int exponentDigits = 0;
    };
    std::vector<Element> elements;
    // integerPlaces and fractionPlaces count the '0' and '#' placeholders on each side of the
    // point. The least counts say how many digits are shown even when the value has fewer, padded
    // with zeros.
    int integerPlaces = 0, leastIntegerDigits = 0;
    int fractionPlaces = 0, leastFractionDigits = 0;
    bool grouping = false;
    bool scientific = false;
    bool hasPlaceholders() const { return integerPlaces + fractionPlaces > 0; }
};

Picture readPicture(std::string_view section)
{
    Picture p;
    bool afterPoint = false, afterExponent = false;
    int firstIntegerZero = -1;
    // Adjacent literal characters and quoted texts merge into one element.
    auto literal = [&](std::string text) {
        if (!p.elements.empty() && p.elements.back().kind == Picture::Kind::Literal)
            p.elements.back().text += text;
        else
            p.elements.push_back({Picture::Kind::Literal, std::move(text)});
    };
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (c == '"' || c == '\'') {
            const auto end = section.find(c, i + 1);
            const auto stop = end == std::string_view::npos ? section.size() : end;
            literal(std::string(section.substr(i + 1, stop - i - 1)));
            // The loop's ++i then steps past the closing quote.
            i = stop;
        } else if ((c == '0' || c == '#') && !afterExponent) {
            p.elements.push_back({Picture::Kind::Digit, {}, c == '0'});
            if (afterPoint) {
                ++p.fractionPlaces;
                // In "0.0#0#" the last '0' is the third fraction place, so at least three fraction
                // digits are shown.
                if (c == '0')
                    p.leastFractionDigits = p.fractionPlaces;
            } else {
                if (c == '0' && firstIntegerZero < 0)
                    firstIntegerZero = p.integerPlaces;
                ++p.integerPlaces;
            }
        } else if (c == '.' && !afterPoint && !afterExponent) {
            afterPoint = true;
            p.elements.push_back({Picture::Kind::Point});
        } else if (c == ',' && !afterExponent) {
            // A ',' anywhere before the exponent turns grouping on for the whole integer part; it
            // adds no element of its own.
            p.grouping = true;
        } else if ((c == 'E' || c == 'e') && !afterExponent && i + 1 < section.size() &&
                   (section[i + 1] == '+' || section[i + 1] == '-')) {
            afterExponent = true;
            p.scientific = true;
            Picture::Element e{Picture::Kind::Exponent, std::string(1, section[i + 1])};
            i += 2;
            // Up to four '0's after E+ or E- set the exponent's minimum digits. Any further
            // characters, zeros included, are read as literals.
            while (i < section.size() && section[i] == '0' && e.exponentDigits < 4) {
                ++e.exponentDigits;
                ++i;
            }
            // Steps back so that the loop's ++i lands on the first character after the exponent.
            --i;
            p.elements.push_back(std::move(e));
        } else {
            literal(std::string(1, c));
        }
    }
    if (firstIntegerZero >= 0)
        p.leastIntegerDigits = p.integerPlaces - firstIntegerZero;
    return p;
}

// The magnitude of `value` rounded as the picture shows it.
DecimalDigits roundForPicture(double value, const Picture& p)
{
    DecimalDigits d = detail::meaningfulDigits(value);
    if (p.scientific)
        return detail::roundToSignificant(std::move(d), std::max(p.integerPlaces, 1) + p.fractionPlaces);
    return detail::roundToDecimals(std::move(d), p.fractionPlaces);
}

std::string renderPicture(const Picture& p, const DecimalDigits& d, const FormatSettings& s)
{
    std::string whole, fraction;
    int exponent = 0;
    if (p.scientific) {
        // one digit before the point, the rest after it
        std::string digits = d.digits;
        exponent = d.isZero() ? 0 : d.exponent - 1;
        // A zero value leaves whole empty, and leastIntegerDigits supplies any '0' it needs.
        whole = digits.empty() ? "" : digits.substr(0, 1);
        fraction = digits.size() > 1 ? digits.substr(1) : "";
    } else {
        whole = detail::integerDigits(d);
        fraction = detail::fractionDigits(d);
    }
    if (whole.size() < std::size_t(p.leastIntegerDigits))
        whole.insert(0, std::size_t(p.leastIntegerDigits) - whole.size(), '0');
    if (fraction.size() < std::size_t(p.leastFractionDigits))
        fraction.resize(std::size_t(p.leastFractionDigits), '0');

    std::string out;
    const int n = int(whole.size());
    int placeholder = 0;  // integer placeholders met so far
    int nextDigit = 0;    // next digit of `whole` to write
    int fractionIndex = 0;
    bool afterPoint = false;
    auto writeDigit = [&](int index) {
        out += whole[std::size_t(index)];
        const int left = n - 1 - index;
        // A separator follows each digit that leaves a multiple of three digits to its right, as
        // in groupThousands.
        if (p.grouping && left > 0 && left % 3 == 0)
            out += s.thousandSeparator;
    };
    for (const auto& e : p.elements) {
        switch (e.kind) {
        case Picture::Kind::Literal: out += e.text; break;
        case Picture::Kind::Digit:
            if (afterPoint) {
                if (fractionIndex < int(fraction.size()))
                    out += fraction[std::size_t(fractionIndex)];
                ++fractionIndex;
            } else {
                // the digit this placeholder stands for, counted from the right; the
                // first placeholder also takes every digit beyond the placeholders
                const int index = n - (p.integerPlaces - placeholder);
                if (placeholder == 0)
                    while (nextDigit < index)
                        writeDigit(nextDigit++);
                // Take whole "12345" under "#,##0" (four placeholders). The first placeholder maps
                // to index 1, so it writes the leading '1' and then the '2'; each later
                // placeholder writes one digit, giving "12,345". With whole "5", the first three
                // placeholders map to negative indexes and write nothing.
                if (index >= 0 && index == nextDigit)
                    writeDigit(nextDigit++);
                ++placeholder;
            }
            break;
        case Picture::Kind::Point:
            // A picture with no integer placeholders writes its whole digits where the point
            // stands.
            if (p.integerPlaces == 0)
                while (nextDigit < n)
                    writeDigit(nextDigit++);
            afterPoint = true;
            // The decimal separator appears only when there are fraction digits and fraction
            // places.
            if (!fraction.empty() && p.fractionPlaces > 0)
                out += s.decimalSeparator;
            break;
        case Picture::Kind::Exponent:
            out += 'E';
            out += exponentText(exponent, e.exponentDigits, e.text == "+");
            break;
        }
    }
    return out;
}

}  // namespace

std::string formatFloat(std::string_view format, double value, const FormatSettings& settings)
{
    // NaN and infinities return their fixed text before any picture is read.
    if (const std::string special = detail::specialFloatText(value); !special.empty())
        return special;
    const auto sections = splitSections(format);
    if (sections[0].empty() && sections.size() == 1)
        return floatToStr(value, settings);

    const Picture positive = readPicture(sections[0]);
    // From 1e18 up, a non-scientific picture falls back to general form.
    if (std::fabs(value) >= 1e18 && !positive.scientific)
        return floatToStr(value, settings);

    DecimalDigits rounded = roundForPicture(value, positive);
    const Picture* chosen = &positive;
    std::string sign;
    // `chosen` may point here, so this must live until the render call below.
    Picture other;
    // The section is chosen on the value as the positive picture rounds it. So a small negative
    // that rounds to zero takes the zero section, or the positive one without a sign.
    if (rounded.isZero()) {
        if (sections.size() > 2 && !sections[2].empty()) {
            other = readPicture(sections[2]);
            chosen = &other;
        }
        rounded.negative = false;
    } else if (rounded.negative) {
        if (sections.size() > 1 && !sections[1].empty()) {
            other = readPicture(sections[1]);
            chosen = &other;
            // The negative section supplies its own signs, so no '-' is added, and the value is
            // rounded again for that section's placeholders.
            rounded = roundForPicture(value, other);
        } else {
            sign = "-";
        }
    }
    // A section with no elements, such as an empty positive section before a ';', shows the sign
    // and then the magnitude in general form.
    if (chosen->elements.empty())
        return sign + generalText(std::fabs(value), 15, 0, settings);
    return sign + renderPicture(*chosen, rounded, settings);
}

std::string floatToStrF(double value, FloatFormat format, int precision, int digits,
                        const FormatSettings& settings)
{
    if (const std::string special = detail::specialFloatText(value); !special.empty())
        return special;
    // Out-of-range precision and digits are clamped rather than rejected.
    precision = std::clamp(precision, 1, kMaxPrecision);
    digits = std::clamp(digits, 0, kMaxPrecision);
    switch (format) {
    case FloatFormat::General: return generalText(value, precision, digits, settings);
    case FloatFormat::Exponent: {
        const DecimalDigits d = detail::roundToSignificant(detail::toDecimal(value), precision);
        const std::string sign = d.negative && !d.isZero() ? "-" : "";
        // Exponent form always shows precision mantissa digits and a signed exponent.
        return sign + scientificText(d, precision, settings.decimalSeparator, digits, true);
    }
    case FloatFormat::Fixed:
    case FloatFormat::Number:
    case FloatFormat::Currency: {
        // Values with more integer digits than precision fall back to general form. With '.' as
        // the decimal separator, 12345.6 at precision 4 gives "1.235E4".
        if (std::fabs(value) >= std::pow(10.0, precision))
            return generalText(value, precision, 0, settings);
        bool negative = false;
        const std::string amount =
            fixedMagnitude(value, precision, digits, format != FloatFormat::Fixed, settings, negative);
        if (format == FloatFormat::Currency)
            return placeCurrency(amount, negative, settings);
        return negative ? "-" + amount : amount;
    }
    }
    return {};
}

std::string floatToStr(double value, const FormatSettings& settings)
{
    return floatToStrF(value, FloatFormat::General, 15, 0, settings);
}

std::string currToStr(Currency value, const FormatSettings& settings)
{
    // value.scaled is read with four decimals, exactly, so 12345000 gives 1234.5.
    const DecimalDigits d = detail::toDecimal(value.scaled, 4);
    if (d.isZero())
        return "0";
    const std::string whole = detail::integerDigits(d);
    const std::string fraction = detail::fractionDigits(d);
    std::string text = d.negative ? "-" : "";
    text += whole.empty() ? "0" : whole;
    if (!fraction.empty())
        text += settings.decimalSeparator + fraction;
    return text;
}

}  // namespace pt::engine
