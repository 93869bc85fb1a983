/*
 * Converts between UTF-8 text and code points and maps letter case one code point at a time:
 * upperText and lowerText decode, map each code and encode again, so any code outside the mapped
 * ranges passes through unchanged.
 */
#include "engine/script/text_utils.h"

#include "base/encoding.h"

namespace pt::engine::script {

std::vector<std::uint32_t> decodeUtf8(std::string_view text)
{
    std::vector<std::uint32_t> out;
    // One code per byte is an upper bound, since every code point takes at least one byte.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out.push_back(nextCodePoint(text, i));
    return out;
}

std::string encodeUtf8(std::uint32_t cp)
{
    std::string out;
    appendUtf8(out, cp);
    return out;
}

std::string encodeUtf8(const std::vector<std::uint32_t>& codes)
{
    std::string out;
    out.reserve(codes.size());
    for (auto c : codes)
        out += encodeUtf8(c);
    return out;
}

std::uint32_t upperCode(std::uint32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // Latin-1 and the main Cyrillic block sit 32 above their upper case, e.g. 0x430 becomes 0x410;
    // 0xF7 is left as it is.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x430 && c <= 0x44F))
        return c - 32;
    // The codes 0x450 to 0x45F pair with 0x400 to 0x40F, 80 apart.
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

std::uint32_t lowerCode(std::uint32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

std::string upperText(std::string_view text)
{
    auto codes = decodeUtf8(text);
    for (auto& c : codes)
        c = upperCode(c);
    return encodeUtf8(codes);
}

std::string lowerText(std::string_view text)
{
    auto codes = decodeUtf8(text);
    for (auto& c : codes)
        c = lowerCode(c);
    return encodeUtf8(codes);
}

}  // namespace pt::engine::script
