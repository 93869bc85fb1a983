#pragma once
// UTF-8 text as the platform's strings see it: one character per code point, positions
// counted from 1.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pt::engine::script {

std::vector<std::uint32_t> decodeUtf8(std::string_view text);  // invalid bytes pass as U+FFFD
std::string encodeUtf8(const std::vector<std::uint32_t>& codes);
std::string encodeUtf8(std::uint32_t code);

// Case mapping of ASCII, Latin-1 and Cyrillic letters.
std::uint32_t upperCode(std::uint32_t c);
std::uint32_t lowerCode(std::uint32_t c);
std::string upperText(std::string_view text);
std::string lowerText(std::string_view text);

}  // namespace pt::engine::script
