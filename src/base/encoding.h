#pragma once
// Text decoding into the program's internal UTF-8.

#include <string>
#include <string_view>

namespace pt {

bool isValidUtf8(std::string_view bytes);

// Decodes bytes of a Windows code page (1250..1258, 874, ...) into UTF-8. Bytes the
// code page leaves undefined become U+FFFD.
std::string codePageToUtf8(std::string_view bytes, int codePage);

std::string utf16leToUtf8(std::string_view bytes);
std::string utf16beToUtf8(std::string_view bytes);

// A text file's bytes by the byte-order-mark rule: EF BB BF UTF-8, FF FE UTF-16 LE,
// FE FF UTF-16 BE; without a mark, valid UTF-8 stays UTF-8 and anything else is read
// in the given ANSI code page.
std::string decodeTextFile(std::string_view bytes, int ansiCodePage = 1252);

// Windows code page of a font charset number (204 -> 1251, ...); 0 when the charset
// names none.
int codePageOfCharset(int charset);

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t codePoint);

// Decodes the code point at `pos` and advances `pos`; invalid bytes give U+FFFD.
char32_t nextCodePoint(std::string_view text, size_t& pos);

}  // namespace pt
