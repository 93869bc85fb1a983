#pragma once
// The characters of the Symbol font's own encoding. Text set in Symbol is typed as the
// Latin letters and ASCII punctuation of the keys ("a" for alpha), and the font draws
// it through a symbol cmap, so the typed text says nothing of what a reader sees.

namespace pt::engine::pdf {

// The Unicode character a Symbol-encoded code (0x20..0xFE, or the same plus 0xF000)
// stands for; 0 when there is none.
char32_t symbolEncodingToUnicode(char32_t code);

}  // namespace pt::engine::pdf
