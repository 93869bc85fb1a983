#pragma once
// Turning raw attribute bytes of a template into UTF-8 text. Many older templates
// declare UTF-8 yet hold some values in a Windows ANSI code page; each value is decoded
// on its own: UTF-8 when it is valid UTF-8, else the code page its object's font
// charset names, else the file's own ANSI code page.

#include <string>
#include <string_view>

namespace pt::engine::model {

// The ANSI code page of a template file's non-UTF-8 bytes: the code page its XML
// declaration names when that is a Windows one, else a guess from the bytes themselves:
// Cyrillic text keeps its letters side by side in 1251, while Western text in 1252
// has lone accented letters between ASCII ones. 0 when the bytes give no evidence (all
// UTF-8 or ASCII, no declaration).
int guessFileCodePage(std::string_view fileBytes);

// Replaces XML character and entity references (&#13; &#x22; &lt; &amp; ...) by
// their characters. Unknown or broken references stay as written.
std::string unescapeXml(std::string_view text);

// A raw attribute value: bytes -> UTF-8 (valid UTF-8 kept, else `codePage`), then
// references replaced.
std::string decodeAttributeValue(std::string_view raw, int codePage);

}  // namespace pt::engine::model
