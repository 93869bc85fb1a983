/*
 * Each parser trims the text first, then either stores a value in `out` and answers true or
 * answers false with `out` untouched. `parseNumber` and `parseInteger` go through
 * `std::from_chars` and require it to consume the whole trimmed text. `equalsName` is the
 * comparison the header's `parseEnum` uses for each candidate name.
 */
#include "engine/model/value_parsing.h"

#include "base/strings.h"

#include <charconv>
#include <cmath>
#include <string>

namespace pt::engine::model {

bool equalsName(std::string_view a, std::string_view b) { return equalsIgnoreCase(a, trimView(b)); }

bool parseNumber(std::string_view text, double& out)
{
    text = trimView(text);
    // Over-long text is refused before it is copied; a valid number never needs more than 64
    // characters here.
    if (text.empty() || text.size() > 64)
        return false;
    // A copy is needed because the comma must become '.' for from_chars, and from_chars does not
    // accept a leading '+', so it is dropped.
    std::string normalized(text);
    for (char& c : normalized)
        if (c == ',')
            c = '.';
    if (normalized.front() == '+')
        normalized.erase(0, 1);
    double value = 0;
    const char* first = normalized.data();
    const char* last = normalized.data() + normalized.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    // from_chars accepts "inf" and "nan", so isfinite turns those away too.
    if (ec != std::errc() || ptr != last || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool parseInteger(std::string_view text, std::int64_t& out)
{
    text = trimView(text);
    if (text.empty())
        return false;
    bool negative = false;
    // The sign is read before the hex prefix, so "-$10" gives -16.
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    std::uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return false;
    // Hexadecimal TColor and set values are 32-bit patterns; keep their bits.
    if (base == 16 && value <= 0xFFFFFFFFull && value >= 0x80000000ull)
        value = std::uint64_t(std::int64_t(std::int32_t(std::uint32_t(value))));
    out = negative ? -std::int64_t(value) : std::int64_t(value);
    return true;
}

bool parseBoolean(std::string_view text, bool& out)
{
    text = trimView(text);
    if (equalsIgnoreCase(text, "True") || text == "1") {
        out = true;
        return true;
    }
    if (equalsIgnoreCase(text, "False") || text == "0") {
        out = false;
        return true;
    }
    return false;
}

}  // namespace pt::engine::model
