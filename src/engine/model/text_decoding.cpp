/*
 * Guesses the code page of template bytes and turns raw attribute values into UTF-8 text with XML
 * entities resolved. guessFileCodePage first honours a windows-, cp or iso-8859-1 encoding in the
 * XML declaration. Otherwise it looks at the bytes that fall outside valid UTF-8, and how they
 * cluster picks code page 1251 or 1252. decodeAttributeValue keeps valid UTF-8, converts anything
 * else from the given code page, and then unescapes entities.
 */
#include "engine/model/text_decoding.h"

#include "base/encoding.h"
#include "base/strings.h"

#include <charconv>
#include <cstdint>

namespace pt::engine::model {
namespace {

// Length of the valid UTF-8 sequence at `pos`, 0 when none starts there.
size_t validSequenceAt(std::string_view bytes, size_t pos)
{
    size_t next = pos;
    char32_t cp = nextCodePoint(bytes, next);
    // A decoded 0xFFFD counts as valid only when the bytes consumed are exactly that three-byte
    // sequence. Otherwise no valid sequence starts here.
    if (cp == 0xFFFD && bytes.substr(pos, next - pos) != "\xEF\xBF\xBD")
        return 0;
    return next - pos;
}

int declaredCodePage(std::string_view fileBytes)
{
    // Only the first 200 bytes, up to the declaration's "?>", are searched, after lowercasing.
    std::string_view head = fileBytes.substr(0, 200);
    if (!startsWithIgnoreCase(head, "<?xml"))
        return 0;
    std::string lowered = toLowerAscii(head.substr(0, head.find("?>")));
    size_t at = lowered.find("encoding=");
    if (at == std::string::npos)
        return 0;
    // Skips the nine characters of "encoding=" and an optional opening quote.
    at += 9;
    if (at < lowered.size() && (lowered[at] == '"' || lowered[at] == '\''))
        ++at;
    std::string_view name(lowered);
    name = name.substr(at);
    // encoding="windows-1251" and encoding="cp1251" both give 1251. A prefix followed by no digits
    // gives nothing.
    for (std::string_view prefix : {"windows-", "cp"}) {
        if (name.substr(0, prefix.size()) == prefix) {
            int number = 0;
            auto [ptr, ec] = std::from_chars(name.data() + prefix.size(), name.data() + name.size(), number);
            if (ec == std::errc() && ptr != name.data() + prefix.size())
                return number;
        }
    }
    // Only the exact name maps to 1252, so iso-8859-15 falls through to 0.
    if (name.substr(0, 10) == "iso-8859-1" && (name.size() == 10 || name[10] == '"' || name[10] == '\''))
        return 1252;
    return 0;
}

}  // namespace

int guessFileCodePage(std::string_view fileBytes)
{
    if (int declared = declaredCodePage(fileBytes))
        return declared;
    // Count the bytes outside valid UTF-8 and how many of them have such a neighbour.
    size_t lone = 0, paired = 0;
    bool previousInvalid = false;
    size_t runLength = 0;
    // A run of one invalid byte counts as lone. A longer run adds all its bytes to paired.
    auto closeRun = [&] {
        if (runLength == 1)
            ++lone;
        else
            paired += runLength;
        runLength = 0;
    };
    for (size_t pos = 0; pos < fileBytes.size();) {
        unsigned char byte = static_cast<unsigned char>(fileBytes[pos]);
        if (byte < 0x80) {
            if (previousInvalid)
                closeRun();
            previousInvalid = false;
            ++pos;
            continue;
        }
        if (size_t length = validSequenceAt(fileBytes, pos)) {
            if (previousInvalid)
                closeRun();
            previousInvalid = false;
            pos += length;
            continue;
        }
        previousInvalid = true;
        ++runLength;
        ++pos;
    }
    if (previousInvalid)
        closeRun();
    // Zero means no evidence: the bytes are pure ASCII or valid UTF-8.
    if (paired + lone == 0)
        return 0;
    // Paired bytes must outnumber twice the lone ones. For "a\xC0b\xC1\xC2c", lone is 1 and paired
    // is 2, and 2 > 2 fails, so the result is 1252.
    return paired > lone * 2 ? 1251 : 1252;
}

std::string unescapeXml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        char c = text[pos];
        if (c != '&') {
            out.push_back(c);
            ++pos;
            continue;
        }
        size_t end = text.find(';', pos + 1);
        // A missing ';' or a name longer than 11 characters keeps the '&' literally, as in "a &
        // b".
        if (end == std::string_view::npos || end - pos > 12) {
            out.push_back(c);
            ++pos;
            continue;
        }
        std::string_view entity = text.substr(pos + 1, end - pos - 1);
        bool done = true;
        if (entity == "lt")
            out.push_back('<');
        else if (entity == "gt")
            out.push_back('>');
        else if (entity == "amp")
            out.push_back('&');
        else if (entity == "quot")
            out.push_back('"');
        else if (entity == "apos")
            out.push_back('\'');
        else if (entity.size() > 1 && entity[0] == '#') {
            std::uint32_t value = 0;
            bool hex = entity[1] == 'x' || entity[1] == 'X';
            const char* first = entity.data() + (hex ? 2 : 1);
            const char* last = entity.data() + entity.size();
            auto [ptr, ec] = std::from_chars(first, last, value, hex ? 16 : 10);
            // The number must be whole, nonzero, at most 0x10FFFF and not a surrogate. So "&#65;"
            // gives 'A', while "&#0;" stays as written.
            if (ec == std::errc() && ptr == last && first != last && value != 0 && value <= 0x10FFFF &&
                !(value >= 0xD800 && value <= 0xDFFF))
                appendUtf8(out, char32_t(value));
            else
                done = false;
        } else {
            done = false;
        }
        if (done) {
            pos = end + 1;
        } else {
            out.push_back(c);
            ++pos;
        }
    }
    return out;
}

std::string decodeAttributeValue(std::string_view raw, int codePage)
{
    if (isValidUtf8(raw))
        return unescapeXml(raw);
    // A code page of zero or less falls back to 1252 for bytes that are not UTF-8.
    return unescapeXml(codePageToUtf8(raw, codePage > 0 ? codePage : 1252));
}

}  // namespace pt::engine::model
