/*
 * Provides iconv_open, iconv and iconv_close over the Windows code-page calls. iconv_open parses
 * the source name into a heap Converter, which the handle points to. iconv decodes one character
 * at a time through nextCharacter and copies its UTF-8 out; both pointers advance only once the
 * whole character fits. iconv_close deletes the Converter. No state carries across calls, so a
 * character cut at the input end is reported with EINVAL rather than kept.
 */
#include "iconv.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace {

enum class Source { CodePage, Utf16Le, Utf16Be };

struct Converter {
    Source source = Source::CodePage;
    UINT codePage = 0;
};

bool equalsIgnoreCase(const char* a, const char* b)
{
    // ORing 0x20 folds ASCII capitals to lowercase, so "utf-8" matches "UTF-8"; the strings are
    // equal only when both end together.
    for (; *a && *b; ++a, ++b)
        if ((*a | 0x20) != (*b | 0x20))
            return false;
    return *a == *b;
}

// Example: U+00E9 is below 0x800 and becomes the two bytes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One character from the front of the input: how many bytes it takes, and its UTF-8,
// or 0 bytes when the input ends inside it (EINVAL) and -1 when it is invalid (EILSEQ).
int nextCharacter(const Converter& c, const unsigned char* in, size_t left, std::string& utf8)
{
    if (c.source != Source::CodePage) {
        // Reads one 16-bit code unit at a byte offset, in the chosen byte order.
        auto unit = [&](size_t at) -> char32_t {
            return c.source == Source::Utf16Le ? char32_t(in[at] | (in[at + 1] << 8))
                                               : char32_t((in[at] << 8) | in[at + 1]);
        };
        if (left < 2)
            return 0;
        const char32_t first = unit(0);
        // A low surrogate cannot come first, and a high surrogate must be followed by a low one.
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (first >= 0xDC00 && first < 0xE000)
            return -1;
        if (first < 0xD800 || first >= 0xDC00) {
            appendUtf8(utf8, first);
            return 2;
        }
        if (left < 4)
            return 0;
        const char32_t second = unit(2);
        if (second < 0xDC00 || second >= 0xE000)
            return -1;
        appendUtf8(utf8, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        return 4;
    }
    // In a double-byte code page a lead byte takes the next byte with it. MB_ERR_INVALID_CHARS
    // makes bytes the code page cannot map fail, which returns -1.
    const int size = IsDBCSLeadByteEx(c.codePage, in[0]) ? 2 : 1;
    if (left < static_cast<size_t>(size))
        return 0;
    wchar_t wide[2] = {};
    const int count = MultiByteToWideChar(c.codePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(in),
                                          size, wide, 2);
    if (count <= 0)
        return -1;
    // Each UTF-16 unit the code page yields is appended as its own code point.
    for (int i = 0; i < count; ++i)
        appendUtf8(utf8, wide[i]);
    return size;
}

}  // namespace

extern "C" iconv_t iconv_open(const char* toCode, const char* fromCode)
{
    if (!equalsIgnoreCase(toCode, "UTF-8")) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    auto converter = std::make_unique<Converter>();
    if (equalsIgnoreCase(fromCode, "UTF-16LE")) {
        converter->source = Source::Utf16Le;
    } else if (equalsIgnoreCase(fromCode, "UTF-16BE")) {
        converter->source = Source::Utf16Be;
    } else if ((fromCode[0] | 0x20) == 'c' && (fromCode[1] | 0x20) == 'p' && fromCode[2]) {
        char* end = nullptr;
        const unsigned long codePage = std::strtoul(fromCode + 2, &end, 10);
        CPINFO info{};
        if (*end || !GetCPInfo(static_cast<UINT>(codePage), &info)) {
            errno = EINVAL;
            return reinterpret_cast<iconv_t>(-1);
        }
        converter->codePage = static_cast<UINT>(codePage);
    } else {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    // Ownership passes to the caller through the handle, and iconv_close frees it.
    return converter.release();
}

extern "C" size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft)
{
    // A null input is the POSIX reset call; it writes nothing.
    if (!in || !*in)
        return 0;  // a reset: the conversion keeps no shift state
    const auto& converter = *static_cast<Converter*>(cd);
    std::string utf8;
    while (*inLeft > 0) {
        utf8.clear();
        const int used = nextCharacter(converter, reinterpret_cast<const unsigned char*>(*in), *inLeft, utf8);
        // On an error both pointers still point at the start of the offending character, so the
        // caller can see where conversion stopped.
        if (used <= 0) {
            errno = used == 0 ? EINVAL : EILSEQ;
            return static_cast<size_t>(-1);
        }
        if (utf8.size() > *outLeft) {
            errno = E2BIG;
            return static_cast<size_t>(-1);
        }
        std::memcpy(*out, utf8.data(), utf8.size());
        *out += utf8.size();
        *outLeft -= utf8.size();
        *in += used;
        *inLeft -= static_cast<size_t>(used);
    }
    return 0;
}

extern "C" int iconv_close(iconv_t cd)
{
    delete static_cast<Converter*>(cd);
    return 0;
}
