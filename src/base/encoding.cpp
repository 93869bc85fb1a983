/*
 * Converts code points to and from UTF-8 and turns a text file's bytes into valid UTF-8.
 * nextCodePoint decodes one sequence and yields U+FFFD for malformed, overlong, surrogate or
 * out-of-range input. isValidUtf8 and repairedUtf8 build on it. decodeTextFile picks a decoder by
 * byte-order mark; without one it keeps valid UTF-8 or converts from the code page through iconv.
 */
#include "base/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace pt {

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

char32_t nextCodePoint(std::string_view s, size_t& pos)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = byte(pos);
    // The lead byte sets the length: 0xC3 has top bits 110, so len is 2. A continuation byte, or
    // 0xF8 and above, gives 0 and is consumed as one byte of U+FFFD.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || pos + len > s.size()) {
        ++pos;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int i = 1; i < len; ++i) {
        unsigned char d = byte(pos + i);
        // A bad continuation byte advances only one byte, so the next call resynchronises at the
        // following byte.
        if ((d & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    // These are the smallest values each length may encode. For example, C0 80 decodes to 0, which
    // is below 0x80, so it is rejected as overlong, though both of its bytes are consumed.
    static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    pos += len;
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

bool isValidUtf8(std::string_view s)
{
    size_t pos = 0;
    while (pos < s.size()) {
        size_t start = pos;
        char32_t cp = nextCodePoint(s, pos);
        // A literal U+FFFD in the input is accepted; only a replacement produced by bad bytes
        // makes the text invalid.
        if (cp == 0xFFFD && s.substr(start, pos - start) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts with iconv, replacing each byte it cannot map by U+FFFD.
std::string convertToUtf8(std::string_view bytes, const char* fromCharset, size_t unit)
{
    iconv_t raw = iconv_open("UTF-8", fromCharset);
    // If iconv cannot open the charset, the bytes are returned unchanged.
    if (raw == reinterpret_cast<iconv_t>(-1))
        return std::string(bytes);
    std::unique_ptr<void, IconvCloser> cd(raw);
    std::string out;
    out.reserve(bytes.size() * 2);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(raw, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, size_t(dst - buffer));
        // E2BIG only means the buffer filled, so the loop flushes and continues. Any other error
        // emits U+FFFD and skips one unit, which is 2 bytes for UTF-16.
        if (rc == size_t(-1) && errno != E2BIG) {
            out += "\xEF\xBF\xBD";
            size_t skip = std::min(unit, inLeft);
            in += skip;
            inLeft -= skip;
        }
    }
    return out;
}

}  // namespace

std::string codePageToUtf8(std::string_view bytes, int codePage)
{
    // For example, code page 1252 becomes the iconv name CP1252.
    std::string name = "CP" + std::to_string(codePage);
    return convertToUtf8(bytes, name.c_str(), 1);
}

std::string utf16leToUtf8(std::string_view bytes) { return convertToUtf8(bytes, "UTF-16LE", 2); }
std::string utf16beToUtf8(std::string_view bytes) { return convertToUtf8(bytes, "UTF-16BE", 2); }

namespace {

// Marked UTF-8 whose bytes are not all UTF-8: each bad sequence becomes U+FFFD, so the
// text the program works with is always valid UTF-8.
std::string repairedUtf8(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    size_t pos = 0;
    while (pos < bytes.size())
        appendUtf8(out, nextCodePoint(bytes, pos));
    return out;
}

}  // namespace

std::string decodeTextFile(std::string_view bytes, int ansiCodePage)
{
    // The byte-order mark is stripped first. UTF-8 after a mark is repaired in place and never
    // sent to the code page.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return repairedUtf8(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return utf16leToUtf8(bytes.substr(2));
    if (bytes.substr(0, 2) == "\xFE\xFF")
        return utf16beToUtf8(bytes.substr(2));
    if (isValidUtf8(bytes))
        return std::string(bytes);
    return codePageToUtf8(bytes, ansiCodePage);
}

int codePageOfCharset(int charset)
{
    // Maps a font charset number to a Windows code page, or to 0 when the charset is not listed.
    switch (charset) {
    case 0: return 1252;    // ANSI_CHARSET
    case 204: return 1251;  // RUSSIAN
    case 162: return 1254;  // TURKISH
    case 238: return 1250;  // EASTEUROPE
    case 161: return 1253;  // GREEK
    case 177: return 1255;  // HEBREW
    case 178: return 1256;  // ARABIC
    case 186: return 1257;  // BALTIC
    case 163: return 1258;  // VIETNAMESE
    case 222: return 874;   // THAI
    case 128: return 932;   // SHIFTJIS
    case 129: return 949;   // HANGUL
    case 134: return 936;   // GB2312
    case 136: return 950;   // CHINESEBIG5
    default: return 0;
    }
}

}  // namespace pt
