#include "engine/format/format_string.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "base/encoding.h"
#include "base/errors.h"
#include "engine/format/format_float.h"

namespace pt::engine {

namespace {

// Significant digits for e and g when no precision is given; f, n and m instead pass kMaxPrecision
// and send the precision as the decimals.
constexpr int kDefaultFloatPrecision = 15;
constexpr int kMaxPrecision = 18;

// Characters, not bytes, count for widths and string precision.
std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    // Each nextCodePoint call steps i past one whole UTF-8 character, so a two-byte "é" counts
    // once.
    for (std::size_t i = 0; i < text.size(); ++count)
        nextCodePoint(text, i);
    return count;
}

std::string firstCharacters(const std::string& text, std::size_t count)
{
    std::size_t end = 0;
    // Stops after count characters or at the end of text; a count of 0 gives an empty string.
    for (std::size_t seen = 0; seen < count && end < text.size(); ++seen)
        nextCodePoint(text, end);
    return text.substr(0, end);
}

class Formatter {
public:
    Formatter(std::string_view format, std::span<const Variant> args, const FormatSettings& settings)
        : format_(format), args_(args), settings_(settings)
    {
    }

    std::string run()
    {
        std::string out;
        std::size_t i = 0;
        while (i < format_.size()) {
            const char c = format_[i];
            if (c != '%') {
                out += c;
                ++i;
                continue;
            }
            // A lone "%" at the very end reaches conversion with nothing left and raises
            // EConvertError there.
            ++i;
            if (i < format_.size() && format_[i] == '%') {
                out += '%';
                ++i;
                continue;
            }
            out += conversion(i);
        }
        return out;
    }

private:
    [[noreturn]] void invalid() const
    {
        throw EConvertError("Format '" + std::string(format_) + "' invalid or incompatible with argument");
    }

    const Variant& nextArgument()
    {
        if (next_ >= args_.size())
            throw EConvertError("No argument for format '" + std::string(format_) + "'");
        // next_ moves on only when an argument exists, so an index past the arguments fails at the
        // conversion that uses it.
        return args_[next_++];
    }

    // Digits, or "*" for an integer argument; -1 when neither stands at `i`.
    int number(std::size_t& i)
    {
        if (i < format_.size() && format_[i] == '*') {
            ++i;
            const Variant& v = nextArgument();
            if (!v.is<std::int64_t>())
                invalid();
            // Clamped to -1 .. 1048576, so a negative "*" value counts as no width; "%*d" with 5
            // and 42 gives "   42".
            return int(std::clamp<std::int64_t>(v.get<std::int64_t>(), -1, 1 << 20));
        }
        if (i >= format_.size() || !std::isdigit(static_cast<unsigned char>(format_[i])))
            return -1;
        int value = 0;
        while (i < format_.size() && std::isdigit(static_cast<unsigned char>(format_[i]))) {
            // Capped at 1 << 20 so a long run of digits cannot overflow int.
            value = std::min(value * 10 + (format_[i] - '0'), 1 << 20);
            ++i;
        }
        return value;
    }

    std::string conversion(std::size_t& i)
    {
        // The first number is the index when ':' follows it, else the width, so "%5-d" fails: "-"
        // may only come before the width.
        int width = number(i);
        if (i < format_.size() && format_[i] == ':') {
            if (width < 0)
                invalid();
            // "%1:s" makes the next argument taken args_[1], whatever conversions came before.
            next_ = std::size_t(width);
            ++i;
            width = -1;
        }
        bool leftJustify = false;
        if (width < 0) {
            if (i < format_.size() && format_[i] == '-') {
                leftJustify = true;
                ++i;
            }
            width = number(i);
        }
        int precision = -1;
        if (i < format_.size() && format_[i] == '.') {
            ++i;
            // A "." with no digits after it means precision 0.
            precision = std::max(number(i), 0);
        }
        if (i >= format_.size())
            invalid();
        const char type = char(std::tolower(static_cast<unsigned char>(format_[i])));
        ++i;
        std::string text = convert(type, nextArgument(), precision);
        // Width counts characters and only pads; longer text is never cut.
        if (const std::size_t length = characterCount(text); width > 0 && length < std::size_t(width)) {
            const std::string pad(std::size_t(width) - length, ' ');
            text = leftJustify ? text + pad : pad + text;
        }
        return text;
    }

    static std::string withLeastDigits(std::string digits, int precision)
    {
        // Only the digits are padded and 'd' adds its sign afterwards, so "%.4d" of -7 gives
        // "-0007".
        if (precision > 0 && digits.size() < std::size_t(precision))
            digits.insert(0, std::size_t(precision) - digits.size(), '0');
        return digits;
    }

    std::int64_t integerArgument(const Variant& v) const
    {
        if (!v.is<std::int64_t>())
            invalid();
        return v.get<std::int64_t>();
    }

    double floatArgument(const Variant& v) const
    {
        if (v.is<double>())
            return v.get<double>();
        if (v.is<Currency>())
            return double(v.get<Currency>().scaled) / double(kCurrencyScale);
        if (v.is<DateTime>())
            return v.get<DateTime>().days;
        invalid();
    }

    // Negative integers read as unsigned: 32 bits when they fit, else 64.
    static std::uint64_t asUnsigned(std::int64_t value)
    {
        // -1 gives 4294967295 (and "FFFFFFFF" for x); a value below INT32_MIN keeps all 64 bits.
        if (value < 0 && value >= INT32_MIN)
            return std::uint32_t(std::int32_t(value));
        return std::uint64_t(value);
    }

    std::string convert(char type, const Variant& v, int precision) const
    {
        switch (type) {
        case 'd': {
            const std::int64_t value = integerArgument(v);
            // Negating in unsigned arithmetic keeps INT64_MIN valid: its magnitude
            // 9223372036854775808 has no int64 form.
            const std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
            return (value < 0 ? "-" : "") + withLeastDigits(std::to_string(magnitude), precision);
        }
        case 'u': return withLeastDigits(std::to_string(asUnsigned(integerArgument(v))), precision);
        case 'x': {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%llX",
                          static_cast<unsigned long long>(asUnsigned(integerArgument(v))));
            return withLeastDigits(buffer, precision);
        }
        case 'e':
            return floatToStrF(floatArgument(v), FloatFormat::Exponent,
                               precision < 0 ? kDefaultFloatPrecision : precision, 3, settings_);
        case 'f':
            return floatToStrF(floatArgument(v), FloatFormat::Fixed, kMaxPrecision,
                               precision < 0 ? 2 : precision, settings_);
        case 'g':
            return floatToStrF(floatArgument(v), FloatFormat::General,
                               precision < 0 ? kDefaultFloatPrecision : precision, 3, settings_);
        case 'n':
            return floatToStrF(floatArgument(v), FloatFormat::Number, kMaxPrecision,
                               precision < 0 ? 2 : precision, settings_);
        case 'm':
            return floatToStrF(floatArgument(v), FloatFormat::Currency, kMaxPrecision,
                               precision < 0 ? settings_.currencyDecimals : precision, settings_);
        case 's': {
            if (!v.is<std::string>())
                invalid();
            const std::string& s = v.get<std::string>();
            // Precision counts characters, so a multi-byte character is never split.
            return precision >= 0 ? firstCharacters(s, std::size_t(precision)) : s;
        }
        default: invalid();
        }
    }

    // Views and a reference: the Formatter must not outlive the format, arguments or settings,
    // which formatString ensures by using it only as a temporary.
    std::string_view format_;
    std::span<const Variant> args_;
    const FormatSettings& settings_;
    std::size_t next_ = 0;
};

}  // namespace

std::string formatString(std::string_view format, std::span<const Variant> args,
                         const FormatSettings& settings)
{
    // A fresh Formatter per call starts the argument cursor at 0.
    return Formatter(format, args, settings).run();
}

}  // namespace pt::engine
